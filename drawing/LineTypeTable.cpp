/*
 * Resolves the line type names of a drawing and its entities to dash patterns. Records enter
 * through Add under upper-cased keys; an entity's own or its layer's key then selects the kept
 * elements, which go to the pattern table with the combined scale. The adding and the read-only
 * lookup share one selection step, so both pick the same line type. The drawing scale is read at
 * each lookup, so it has to be set before entities are resolved.
 */
#include "drawing/LineTypeTable.h"

#include <cmath>

std::string LineTypeKey(const std::string& name) {
    std::string k = name;
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return k;
}

void LineTypeTable::Add(const std::string& name, const std::vector<double>& elements) {
    bool gaps = false;
    // A single element of zero or below makes the type dashed: {0.5, -0.25} is kept, {1.0} is
    // solid.
    for (double e : elements) gaps = gaps || e <= 0;
    const std::string key = LineTypeKey(name);
    // Solid and repeated names take a place too, or the positions KeyAt answers for would shift.
    if (key != "BYLAYER" && key != "BYBLOCK") order_.push_back(key);
    if (gaps && elements.size() <= LinePatternTable::kMaxElements) dashed_[key] = elements;
}

const std::vector<double>* LineTypeTable::Find(const std::string& key) const {
    const auto found = dashed_.find(key);
    return found == dashed_.end() ? nullptr : &found->second;
}

void LineTypeTable::SetDrawingScale(double scale) { drawingScale_ = std::isfinite(scale) && scale > 0 ? scale : 1.0; }

namespace {
// The line type an entity's pattern comes from: its elements and key, or
// nullptr and the pattern index when it comes from no line type.
const std::vector<double>* PatternLineType(const LineTypeTable& types, const std::string& entityLineType,
                                           const std::string& layerLineTypeKey, std::string& own,
                                           const std::string*& key, int32_t& index) {
    index = -1;
    // With no dashed type kept even BYBLOCK ends here, as solid.
    if (types.Empty()) return nullptr;
    key = &layerLineTypeKey;
    if (!entityLineType.empty()) {
        // The key is built in the caller's string because `key` may point to it after the return.
        own = LineTypeKey(entityLineType);
        if (own != "BYLAYER") key = &own;
    }
    if (key == &layerLineTypeKey) {
        // A layer's line type names a pattern, never the layer or a block.
        if (key->empty() || *key == "BYLAYER" || *key == "BYBLOCK") return nullptr;
    } else if (*key == "BYBLOCK") {
        index = kLinePatternByBlock;
        return nullptr;
    }
    return types.Find(*key);
}
}  // namespace

int32_t EntityLinePattern(LinePatternTable& patterns, const LineTypeTable& types, const std::string& entityLineType,
                          const std::string& layerLineTypeKey, double entityScale) {
    std::string own;
    const std::string* key = nullptr;
    int32_t index;
    const std::vector<double>* elements = PatternLineType(types, entityLineType, layerLineTypeKey, own, key, index);
    // `key` can still be null here, so this return has to come before it is dereferenced.
    if (!elements) return index;
    return patterns.Index(*key, *elements, types.DrawingScale() * entityScale);
}

bool KnownEntityLinePattern(const LinePatternTable& patterns, const LineTypeTable& types,
                            const std::string& entityLineType, const std::string& layerLineTypeKey, double entityScale,
                            int32_t& index) {
    std::string own;
    const std::string* key = nullptr;
    const std::vector<double>* elements = PatternLineType(types, entityLineType, layerLineTypeKey, own, key, index);
    if (!elements) return true;
    return patterns.Known(*key, *elements, types.DrawingScale() * entityScale, index);
}
