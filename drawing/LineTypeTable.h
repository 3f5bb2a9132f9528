// The line types a reader found in its drawing's table, and how an entity's
// line type becomes the dash pattern it is drawn with. Both readers fill one
// and resolve every entity through EntityLinePattern, so that a drawing draws
// the same dashes from either format.
#pragma once

#include "render/LinePattern.h"

#include <string>
#include <unordered_map>
#include <vector>

// The key a line type is found by: its name in upper case (ASCII letters only).
std::string LineTypeKey(const std::string& name);

class LineTypeTable {
public:
    // Adds the line type's name to the table's order and keeps its dash
    // elements when they draw dashed: a gap or a dot among at most
    // LinePatternTable::kMaxElements elements. A later dashed record of the
    // same name replaces an earlier one; a solid one leaves it.
    void Add(const std::string& name, const std::vector<double>& elements);

    // The elements kept for a key, or null (solid).
    const std::vector<double>* Find(const std::string& key) const;

    bool Empty() const { return dashed_.empty(); }

    // The key of the line type at that place of the table, counted from 0
    // in the order of Add, BYLAYER and BYBLOCK left out (the place a custom
    // entity's graphics name a line type by); null past the end.
    const std::string* KeyAt(size_t position) const {
        return position < order_.size() ? &order_[position] : nullptr;
    }

    // The drawing's scale of every pattern ($LTSCALE): a finite value above
    // 0, otherwise 1.
    void SetDrawingScale(double scale);
    double DrawingScale() const { return drawingScale_; }

private:
    std::unordered_map<std::string, std::vector<double>> dashed_;
    std::vector<std::string> order_;
    double drawingScale_ = 1.0;
};

// The pattern an entity is drawn with (an index of `patterns`, -1 solid):
// that of its own line type, or of its layer's (its key, LineTypeKey; empty:
// the layer names none) when its own is empty or BYLAYER; BYBLOCK gives
// kLinePatternByBlock (the pattern of the reference that draws it); every
// line type the table does not keep draws solid. The pattern is scaled by the
// drawing's scale times `entityScale`.
int32_t EntityLinePattern(LinePatternTable& patterns, const LineTypeTable& types, const std::string& entityLineType,
                          const std::string& layerLineTypeKey, double entityScale);
// The same without adding a pattern: true and the index when `patterns`
// already gives it (or no pattern is needed), false when EntityLinePattern
// would add one. Safe beside other readers of the tables.
bool KnownEntityLinePattern(const LinePatternTable& patterns, const LineTypeTable& types,
                            const std::string& entityLineType, const std::string& layerLineTypeKey, double entityScale,
                            int32_t& index);
