// A multi-line text laid out in columns: its wrapped lines flowed from one
// column into the next, each column as tall as its height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Most columns a text is flowed into.
constexpr size_t kMaxMTextColumns = 256;

struct MTextColumnLayout {
    int32_t type = 0;           // 0 none, 1 static, 2 dynamic
    int32_t count = 0;          // static: the columns
    double width = 0, gutter = 0;
    bool autoHeight = true;     // dynamic: every column `height` tall
    bool flowReversed = false;  // columns from right to left
    double height = 0;          // the text's defined height
    std::vector<double> heights;  // a height per column (dynamic, manual heights)
};

// The texts of the columns: the lines (the text's '\n' breaks, after
// wrapping at the column width) flowed into columns, as many lines in each
// as fit its height at this text height and line spacing (the first line
// one text height, each further one 1.65 heights times the spacing; at
// least one line a column). A static layout has `count` columns, the last
// one taking what is left; a dynamic one as many as the lines need, at most
// kMaxMTextColumns. One text, the whole, when the layout gives no columns
// or no usable heights.
std::vector<std::u32string> FlowIntoColumns(const std::u32string& text, double textHeight, double lineSpacing,
                                            const MTextColumnLayout& layout);

class GlyphCache;
class mmMText;

// Flows a text, placed and laid out as a whole (its text wrapped at the
// column width), into the layout's columns: it keeps the first column's
// lines, and each further column is a copy of it with its own lines, moved
// by ColumnOffset along the text's direction (the other way when it draws
// backwards), in its `columns`. Nothing changes without columns.
void FlowMTextColumns(mmMText& text, const MTextColumnLayout& layout, const GlyphCache& glyphs);

// Where column `k` starts from the first: the column width and gutter
// times k along the text's direction (backwards with a reversed flow).
double ColumnOffset(const MTextColumnLayout& layout, size_t k);
