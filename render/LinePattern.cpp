/*
 * Turns line type elements and a scale into shared patterns that entities name by index. Index and
 * LayerZeroIndex look up a text and scale pair in byKey_ and append to patterns_ on a miss; Known
 * and KnownLayerZero make const lookups that leave the table as it is. Patterns are only appended
 * until Clear, so an index handed out keeps its meaning until then.
 */
#include "render/LinePattern.h"

#include <cmath>

bool LinePatternTable::Known(const std::string& key, const std::vector<double>& elements, double scale,
                             int32_t& index) const {
    index = -1;
    if (elements.empty() || elements.size() > kMaxElements || !std::isfinite(scale) || !(scale > 0)) return true;
    const auto found = byKey_.find({key, scale});
    if (found == byKey_.end()) return false;
    index = found->second;
    return true;
}

int32_t LinePatternTable::Index(const std::string& key, const std::vector<double>& elements, double scale) {
    // The elements are not part of the lookup: a key and scale already stored give the first
    // index, whatever elements come with them.
    if (elements.empty() || elements.size() > kMaxElements || !std::isfinite(scale) || !(scale > 0)) return -1;
    std::pair<std::string, double> k{keyPrefix_.empty() ? key : keyPrefix_ + key, scale};
    const auto found = byKey_.find(k);
    if (found != byKey_.end()) return found->second;
    LinePattern p;
    p.elements.reserve(elements.size());
    for (double e : elements) {
        const double v = e * scale;
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return -1;
        p.elements.push_back(v);
        // Gaps count by absolute length: elements 0.5 and -0.25 at scale 2 become 1 and -0.5, with
        // a period of 1.5.
        p.period += std::fabs(v);
    }
    int32_t index = -1;
    // A pattern of dashes only draws solid, like one of no length.
    bool gap = false;
    for (double v : p.elements) gap = gap || v <= 0;
    // Entities keep the index in 16 bits: a drawing of more patterns draws
    // the rest solid.
    if (p.period > 0 && gap && patterns_.size() < size_t(kMaxPatterns)) {
        index = int32_t(patterns_.size());
        patterns_.push_back(std::move(p));
    }
    // A result of -1 is stored too, so the next request with this key and scale ends at the
    // lookup.
    byKey_.emplace(std::move(k), index);
    return index;
}

namespace {
// The key of the patterns of a layerZeroScale, which no line type has:
// names hold no control characters.
const char kLayerZeroKey[] = "\x01";
bool OwnLayerZeroScale(double scale) { return scale != 1 && std::isfinite(scale) && scale > 0 && scale <= 1e9; }
}  // namespace

bool LinePatternTable::KnownLayerZero(double scale, int32_t& index) const {
    index = kLinePatternByLayerZero;
    if (!OwnLayerZeroScale(scale)) return true;
    const auto found = byKey_.find({std::string(kLayerZeroKey), scale});
    if (found == byKey_.end()) return false;
    index = found->second;
    return true;
}

int32_t LinePatternTable::LayerZeroIndex(double scale) {
    if (!OwnLayerZeroScale(scale)) return kLinePatternByLayerZero;
    std::pair<std::string, double> k{std::string(kLayerZeroKey), scale};
    const auto found = byKey_.find(k);
    if (found != byKey_.end()) return found->second;
    // Stays when the table is full; the entity then follows layer "0" without its own scale.
    int32_t index = kLinePatternByLayerZero;
    if (patterns_.size() < size_t(kMaxPatterns)) {
        LinePattern p;
        p.layerZeroScale = scale;
        index = int32_t(patterns_.size());
        patterns_.push_back(std::move(p));
    }
    byKey_.emplace(std::move(k), index);
    return index;
}
