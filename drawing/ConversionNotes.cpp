#include "drawing/ConversionNotes.h"

void ConversionNotes::Count(std::map<std::string, size_t>& counts, const std::string& key) {
    auto it = counts.find(key);
    if (it != counts.end()) {
        ++it->second;
        return;
    }
    if (counts.size() < kMaxKinds) {
        counts.emplace(key, 1);
        return;
    }
    ++counts.rbegin()->second;
}
