/*
 * Counts texts in bounded maps; merging goes through the same Count, so the bound holds for merged
 * notes too.
 */
#include "drawing/ConversionNotes.h"

void ConversionNotes::Count(std::map<std::string, size_t>& counts, const std::string& key, size_t n) {
    auto it = counts.find(key);
    if (it != counts.end()) {
        it->second += n;
        return;
    }
    if (counts.size() < kMaxKinds) {
        counts.emplace(key, n);
        return;
    }
    // The last key in sort order, not the latest added; the total stays right.
    counts.rbegin()->second += n;
}

void ConversionNotes::Add(const ConversionNotes& other) {
    for (const auto& [kind, n] : other.notDrawn_) Count(notDrawn_, kind, n);
    for (const auto& [text, n] : other.notes_) Count(notes_, text, n);
}
