/*
 * Splits wrapped text at its line breaks into columns and places each further column as a text of
 * its own. FlowMTextColumns gets the strings from FlowIntoColumns, shifts copies by ColumnOffset,
 * and leaves the first column in the original text. Lines are only counted here, not wrapped, so
 * wrapping must come first.
 */
#include "entities/MTextColumns.h"

#include "entities/mmMText.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>

namespace {

bool Usable(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

std::vector<std::u32string> FlowIntoColumns(const std::u32string& text, double textHeight, double lineSpacing,
                                            const MTextColumnLayout& layout) {
    const double spacing = std::isfinite(lineSpacing) && lineSpacing > 0 ? std::clamp(lineSpacing, 0.25, 4.0) : 1.0;
    const double pitch = 1.65 * textHeight * spacing;
    const bool dynamic = layout.type == 2;
    const size_t columns = dynamic ? kMaxMTextColumns : size_t(std::clamp<int32_t>(layout.count, 0, kMaxMTextColumns));
    auto heightOf = [&](size_t k) {
        if (dynamic && !layout.autoHeight && k < layout.heights.size()) return layout.heights[k];
        return layout.height;
    };
    // Without a usable first height nothing is split; a later column lacking one takes over the
    // height of the column before it.
    if ((layout.type != 1 && layout.type != 2) || columns < 2 || !Usable(textHeight) || !Usable(pitch) ||
        !Usable(layout.width) || !Usable(heightOf(0)))
        return {text};
    std::vector<std::u32string> out(1);
    size_t lines = 0;  // in the current column
    double room = heightOf(0);
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (end || text[i] == U'\n') {
            ++lines;
            if (end) break;
            // Whether the next line fits under this one.
            const double used = textHeight + double(lines) * pitch;
            // Height 2 at spacing 1 has a pitch of 3.3, so in a room of 9 the lines reach 2, 5.3
            // and 8.6; a fourth would need 11.9 and opens a new column. The break itself is
            // dropped there. Once the last column is open the test fails, and it takes the rest.
            if (used > room && out.size() < columns) {
                const double next = heightOf(out.size());
                out.emplace_back();
                lines = 0;
                room = Usable(next) ? next : room;
                continue;
            }
        }
        out.back() += text[i];
    }
    while (out.size() > 1 && out.back().empty()) out.pop_back();
    return out;
}

double ColumnOffset(const MTextColumnLayout& layout, size_t k) {
    const double gutter = std::isfinite(layout.gutter) && layout.gutter > 0 ? layout.gutter : 0.0;
    // Width 30 and gutter 5 put column 2 at 70, or at -70 in a reversed flow.
    const double step = double(k) * (layout.width + gutter);
    return layout.flowReversed ? -step : step;
}

void FlowMTextColumns(mmMText& text, const MTextColumnLayout& layout, const GlyphCache& glyphs) {
    std::vector<std::u32string> columns = FlowIntoColumns(text.text, text.height, text.lineSpacing, layout);
    if (columns.size() < 2) return;
    const double along = text.rotation * kPi / 180, turn = text.backwards ? -1 : 1;
    const double x = text.InsertionX(), y = text.InsertionY();
    text.columns.clear();
    for (size_t k = 1; k < columns.size(); ++k) {
        auto c = std::make_shared<mmMText>(text);
        const double d = ColumnOffset(layout, k) * turn;
        c->SetText(columns[k], glyphs);
        // The offset follows the text's rotation: at 90 degrees it moves the column up in y
        // instead of along x.
        c->SetInsertionPoint(x + d * std::cos(along), y + d * std::sin(along));
        c->Layout(glyphs);
        text.columns.push_back(std::move(c));
    }
    text.SetText(columns[0], glyphs);
    text.Layout(glyphs);
}
