// Dash patterns of line types, as drawn: lengths in drawing units with the
// drawing's and the entity's line type scales applied. A drawing keeps each
// pattern once (LinePatternTable); entities name theirs by index.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// An entity's pattern index that stands for the pattern of the block
// reference drawing it (its line type is BYBLOCK); outside references it
// draws solid.
constexpr int32_t kLinePatternByBlock = -2;
// The pattern index of an entity on layer "0" whose line type is by layer:
// the pattern of layer "0", inside a block that of the layer its reference
// passes on.
constexpr int32_t kLinePatternByLayerZero = -3;

struct LinePattern {
    // Positive: a dash; negative: a gap; 0: a dot.
    std::vector<double> elements;
    double period = 0;  // the sum of the absolute lengths, > 0
    // Above 0: no pattern of its own (no elements) but the pattern an entity
    // on layer "0" takes by layer (kLinePatternByLayerZero), times this.
    double layerZeroScale = 0;
};

class LinePatternTable {
public:
    // Most elements a pattern keeps; a line type with more draws solid.
    static constexpr size_t kMaxElements = 16;
    // Most patterns a drawing keeps (an entity holds its index in 16 bits).
    static constexpr int32_t kMaxPatterns = 32767;

    // The index of the pattern of these elements times `scale`, added on first
    // use; -1 (solid) when there is no element, more than kMaxElements, a
    // length or the scale is not finite, an element's scaled length is beyond
    // 1e9 or the period is 0.
    int32_t Index(const std::string& key, const std::vector<double>& elements, double scale);
    // What Index gives when it adds nothing: true and that index, or false
    // when Index would add a pattern. Safe beside other readers of the table.
    bool Known(const std::string& key, const std::vector<double>& elements, double scale, int32_t& index) const;

    // The index an entity on layer "0" whose line type is by layer draws in,
    // its own scale `scale` applied to what that resolves to:
    // kLinePatternByLayerZero for 1, else a pattern of that layerZeroScale,
    // added on first use (kLinePatternByLayerZero when the scale is not
    // finite and above 0, or the table is full).
    int32_t LayerZeroIndex(double scale);
    // The same without adding a pattern: false when LayerZeroIndex would add one.
    bool KnownLayerZero(double scale, int32_t& index) const;

    const LinePattern* At(int32_t index) const {
        return index >= 0 && size_t(index) < patterns_.size() ? &patterns_[size_t(index)] : nullptr;
    }
    void Clear() {
        patterns_.clear();
        byKey_.clear();
    }
    size_t Size() const { return patterns_.size(); }
    // Keys are taken with this text in front from now on: a drawing read
    // into another drawing's table keeps its own line types apart from
    // those of the same name there. Clear keeps it.
    void SetKeyPrefix(std::string prefix) { keyPrefix_ = std::move(prefix); }
    const std::string& KeyPrefix() const { return keyPrefix_; }

private:
    std::string keyPrefix_;
    std::vector<LinePattern> patterns_;
    std::map<std::pair<std::string, double>, int32_t> byKey_;
};
