/*
 * Assembles a multileader from the parts a reader collected. Leader lines and landings become
 * mmLeader objects in one list, and the text or block becomes the single content object. Lines and
 * content start from the same entity properties, each with its own colour where one is given.
 * Extents are computed last, once everything is in place.
 */
#include "drawing/MultiLeaderParts.h"

#include "drawing/DrawingDatabase.h"
#include "entities/ReaderText.h"
#include "entities/TextGlyphRun.h"
#include "entities/mmBlockRef.h"
#include "entities/mmLeader.h"
#include "entities/mmMText.h"
#include "entities/mmMultiLeader.h"
#include "render/Angles.h"

#include <cmath>
#include <memory>

namespace {

constexpr double kDegreesPerRadian = 180.0 / kPi;

bool Finite(const Vertex2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

EntityPtr MakeText(const MultiLeaderParts& p, const mmObject& properties, DrawingDatabase& db) {
    const GlyphCache& glyphs = db.glyphs;
    std::u32string text = DrawnTextFromBytes(p.text, TextKind::Paragraphs, db.texts);
    if (p.caretCodes) text = ResolveCaretCodes(text);
    auto t = std::make_shared<mmMText>(WrapText(text, glyphs, p.textHeight, 1.0, p.textWidth), glyphs);
    t->CopyCommonProperties(properties);
    t->SetInsertionPoint(p.textLocation.x, p.textLocation.y);
    t->height = p.textHeight;
    t->SetText(t->text, glyphs);
    double rotation = p.textRotation * kDegreesPerRadian;
    // The direction counts only when the rotation is exactly 0: (0, 1) then gives 90 degrees,
    // while a non-zero rotation ignores it.
    if (rotation == 0 && (p.textDirection.x != 0 || p.textDirection.y != 0) && Finite(p.textDirection))
        rotation = std::atan2(p.textDirection.y, p.textDirection.x) * kDegreesPerRadian;
    t->rotation = rotation;
    // An attachment outside 1 to 9 becomes 1.
    t->attachment = int16_t(p.attachment >= 1 && p.attachment <= 9 ? p.attachment : 1);
    // Laid out last, after the height, rotation and attachment have been set.
    t->Layout(glyphs);
    return t;
}

EntityPtr MakeBlock(const MultiLeaderParts& p, const mmObject& properties) {
    auto b = std::make_shared<mmBlockRef>();
    b->CopyCommonProperties(properties);
    b->AddVertex(p.blockPosition.x, p.blockPosition.y);
    b->SetBlockName(p.blockName);
    b->Scale(p.blockScaleX, p.blockScaleY, false);
    // The parts hold radians and Rotate is given degrees: pi / 2 becomes 90.
    b->Rotate(p.blockRotation * kDegreesPerRadian, false);
    return b;
}

}  // namespace

EntityPtr BuildMultiLeader(const MultiLeaderParts& p, const mmObject& properties, DrawingDatabase& db) {
    auto ml = std::make_shared<mmMultiLeader>();
    ml->CopyCommonProperties(properties);
    // Copied so that a leader colour does not reach the content or the multileader itself.
    mmObject lineProperties = properties;
    if (p.leaderRgb >= 0) lineProperties.rgb = uint32_t(p.leaderRgb);
    mmObject contentProperties = properties;
    if (p.contentRgb >= 0) contentProperties.rgb = uint32_t(p.contentRgb);
    // NaN fails the comparison with 0, so it takes the default as infinity does.
    const double arrowSize = p.arrowSize > 0 && std::isfinite(p.arrowSize) ? p.arrowSize : 2.5;
    auto add = [&](const std::vector<Vertex2>& points, bool arrowhead, bool spline) {
        // Landings count against the limit as well as leader lines, since both go into the same
        // list.
        if (ml->lines.size() >= mmMultiLeader::kMaxLines) return;
        auto line = std::make_shared<mmLeader>();
        line->CopyCommonProperties(lineProperties);
        // A line that Build turns down is left out and uses up none of the limit.
        if (line->Build(points, spline, arrowhead, arrowSize)) ml->lines.push_back(line);
    };
    // Each root adds its lines, then its landing: last (10, 5), direction (1, 0) and length 2 give
    // a segment to (12, 5). A root without lines still gets its landing.
    if (p.leadersShown) {
        for (const MultiLeaderParts::Leader& leader : p.leaders) {
            for (const std::vector<Vertex2>& line : leader.lines) {
                // Stops before the points are copied; the check in `add` still covers the
                // landings.
                if (ml->lines.size() >= mmMultiLeader::kMaxLines) break;
                std::vector<Vertex2> points;
                points.reserve(line.size() + 1);
                points.insert(points.end(), line.begin(), line.end());
                if (leader.hasLast) points.push_back(leader.last);
                add(points, true, p.splines);
            }
            // The landing runs from where the lines meet along its direction.
            if (leader.hasLast && leader.doglegLength > 0)
                add({leader.last, Vertex2{leader.last.x + leader.dogleg.x * leader.doglegLength,
                                          leader.last.y + leader.dogleg.y * leader.doglegLength}},
                    false, false);
        }
    }
    // Text wins when both contents are given; empty text falls through to the block.
    if (p.hasText && !p.text.empty()) {
        ml->content = MakeText(p, contentProperties, db);
    } else if (!p.blockName.empty()) {
        ml->content = MakeBlock(p, contentProperties);
    }
    // Content alone is enough to keep the multileader, as when its leaders are hidden.
    if (ml->lines.empty() && !ml->content) return nullptr;
    ml->UpdateExtents();
    return ml;
}
