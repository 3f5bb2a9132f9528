// Conversion of LEADER, MULTILEADER, MLINE, IMAGE and WIPEOUT records.
#include "dxf/DxfConvert.h"

#include "render/AciPalette.h"
#include "render/DrawingColor.h"
#include "drawing/DrawingDatabase.h"
#include "drawing/EntityProperties.h"
#include "dxf/DxfTables.h"
#include "drawing/RasterImage.h"
#include "entities/ImageBoundary.h"
#include "entities/mmLeader.h"
#include "entities/mmMLine.h"
#include "drawing/MultiLeaderParts.h"
#include "entities/mmPolyline.h"
#include "entities/mmWipeout.h"


#include <cmath>
#include <memory>
#include <vector>

// The conversions here take x and y of the record's points, fill an entity or a parts structure
// with them, and leave the finer geometry to the entity or to a shared builder such as
// MakeRasterImage or BuildMultiLeader. The common properties come in already resolved and are
// copied or handed on. The drawing supplies what a record does not hold: the arrow size of a
// dimension style, the colour of a layer, the background that fills a wipeout. A record with too
// little geometry gives nullptr, so nothing is appended for it.
EntityPtr ConvertDxfLeader(const DxfEntityRecord& record, const mmObject& properties,
                           const DxfDestination& destination) {
    const DxfLeaderRecord& r = record.leader;
    const DrawingDatabase& db = destination.drawing;
    // Stands when the record's style number is not among the drawing's dimension styles.
    double arrowSize = 2.5;
    const auto style = db.dimStyles.find(r.styleNumber);
    if (style != db.dimStyles.end()) arrowSize = style->second.arrowSize;
    std::vector<Vertex2> points;
    points.reserve(r.points.size());
    for (const DxfPoint& p : r.points) points.push_back(Vertex2{p.x, p.y});
    auto leader = std::make_shared<mmLeader>();
    leader->CopyCommonProperties(properties);
    if (!leader->Build(points, r.spline, r.arrowhead, arrowSize)) return nullptr;
    return leader;
}


// One record type serves both kinds, told apart by r.wipeout. An image keeps its placement and
// clip as fields; a wipeout has them worked into plan vertices here.
EntityPtr ConvertDxfImage(const DxfEntityRecord& record, const mmObject& properties,
                          const DxfDestination& destination) {
    const DxfImageRecord& r = record.image;
    ImagePlacement placement;
    placement.insertion = {r.insertion.x, r.insertion.y};
    placement.u = {r.u.x, r.u.y};
    placement.v = {r.v.x, r.v.y};
    placement.width = r.width;
    placement.height = r.height;
    std::vector<Vertex2> clip;
    clip.reserve(r.clip.size());
    for (const DxfPoint& p : r.clip) clip.push_back(Vertex2{p.x, p.y});
    if (!r.wipeout) {
        RasterImageFields f;
        f.placement = placement;
        f.display = uint16_t(r.display);
        f.clipping = r.clipping;
        f.clipOutside = r.clipOutside;
        f.clipType = r.clipType;
        f.clip = std::move(clip);
        return MakeRasterImage(f, properties);
    }
    // The clip is still intact here, since the branch that moves it away has returned. Fewer than
    // three corners enclose no area to fill.
    std::vector<Vertex2> boundary = ImageBoundary(placement, clip, r.clipType == 2);
    if (boundary.size() < 3) return nullptr;
    const DrawingDatabase& db = destination.drawing;
    auto wipeout = std::make_shared<mmWipeout>();
    wipeout->CopyCommonProperties(properties);
    wipeout->vertices = std::move(boundary);
    // A copy of the background as it is now, so the drawing's background has to be known before
    // its wipeouts are converted.
    wipeout->fillRed = db.backgroundRed;
    wipeout->fillGreen = db.backgroundGreen;
    wipeout->fillBlue = db.backgroundBlue;
    // The vertices were assigned as a whole, so the extents are worked out from them afterwards.
    wipeout->UpdateExtents();
    return wipeout;
}

namespace {

// The colour of a multileader's part from its colour word: the method in
// the high byte, the index or true colour below.
int64_t ColorWordRgb(int32_t word, uint32_t layerRgb) {
    // The unsigned cast makes the shift bring in zeros; a negative word would otherwise carry its
    // sign into the method. 0xC2FF8000 gives method 0xC2 and value 0xFF8000.
    return PartColorRgb(uint32_t(word) >> 24, uint32_t(word) & 0xFFFFFF, layerRgb);
}

}  // namespace

// Only gathers the parts; BuildMultiLeader makes the entity from them and the common properties.
// The layer's colour is looked up once and serves each colour word.
EntityPtr ConvertDxfMultiLeader(const DxfEntityRecord& record, const mmObject& properties,
                                const DxfDestination& destination) {
    const DxfMultiLeaderRecord& r = record.multiLeader;
    const uint32_t layerRgb = EntityLayer(destination.drawing, record.header.layer).rgb;
    MultiLeaderParts parts;
    parts.leaderRgb = ColorWordRgb(r.leaderColor, layerRgb);
    parts.arrowSize = r.arrowSize;
    // Type 0 hides the leader lines, 2 makes them splines, and another value shows them without
    // the spline flag. The leaders are copied in each case.
    parts.leadersShown = r.leaderType != 0;
    parts.splines = r.leaderType == 2;
    parts.leaders.reserve(r.leaders.size());
    for (const DxfMultiLeaderRecord::Leader& leader : r.leaders) {
        MultiLeaderParts::Leader l;
        l.hasLast = leader.hasLast;
        l.last = Vertex2{leader.last.x, leader.last.y};
        l.dogleg = Vertex2{leader.dogleg.x, leader.dogleg.y};
        l.doglegLength = leader.doglegLength;
        l.lines.reserve(leader.lines.size());
        for (const std::vector<DxfPoint>& line : leader.lines) {
            std::vector<Vertex2> points;
            points.reserve(line.size());
            for (const DxfPoint& p : line) points.push_back(Vertex2{p.x, p.y});
            l.lines.push_back(std::move(points));
        }
        parts.leaders.push_back(std::move(l));
    }
    parts.hasText = r.hasText;
    parts.text = r.text;
    parts.caretCodes = true;
    parts.textLocation = Vertex2{r.textLocation.x, r.textLocation.y};
    parts.textDirection = Vertex2{r.textDirection.x, r.textDirection.y};
    parts.textHeight = r.textHeight;
    parts.textRotation = r.textRotation;
    parts.textWidth = r.textWidth;
    parts.textStyle = r.textStyle;
    parts.attachment = r.attachment;
    if (parts.hasText) parts.contentRgb = ColorWordRgb(r.textColor, layerRgb);
    // Text and block do not exclude each other here: a record with both fills both sets of fields.
    // Without a block name there is nothing to refer to, whatever the content type.
    if ((r.contentType == 1 || r.hasBlock) && !r.blockName.empty()) {
        // Drawn as a reference to the block, through the path every
        // reference takes.
        parts.blockName = WidenDxfText(r.blockName);
        parts.blockPosition = Vertex2{r.blockPosition.x, r.blockPosition.y};
        // A scale of zero, infinity or NaN becomes 1, while a negative one passes: (0, -2) gives
        // (1, -2).
        parts.blockScaleX = r.blockScale.x != 0 && std::isfinite(r.blockScale.x) ? r.blockScale.x : 1;
        parts.blockScaleY = r.blockScale.y != 0 && std::isfinite(r.blockScale.y) ? r.blockScale.y : 1;
        parts.blockRotation = std::isfinite(r.blockRotation) ? r.blockRotation : 0;
        // Text and block share contentRgb. Text that is not empty keeps its colour from above;
        // with hasText set but an empty string, the block's colour replaces it.
        if (!(parts.hasText && !parts.text.empty())) parts.contentRgb = ColorWordRgb(r.blockColor, layerRgb);
    }
    return BuildMultiLeader(parts, properties, destination.drawing);
}

EntityPtr ConvertDxfMLine(const DxfEntityRecord& record, const mmObject& properties, const DxfDestination&) {
    const DxfMLineRecord& r = record.mline;
    if (r.vertices.size() < 2) return nullptr;
    // The elements are those of the first vertex; a vertex that lists fewer
    // ends the elements it lacks there.
    const size_t elements = r.vertices.front().offsets.size();
    auto mline = std::make_shared<mmMLine>();
    mline->CopyCommonProperties(properties);
    for (size_t k = 0; k < elements; ++k) {
        std::vector<Vertex2> points;
        for (const DxfMLineRecord::Vertex& v : r.vertices) {
            // The first vertex passes for each k, as it set the count. With 3, 3 and 2 offsets at
            // three vertices, element 2 ends after two points.
            if (k >= v.offsets.size()) break;
            // The offset is measured along the miter: point (10, 0), miter (0, 1) and offset -0.5
            // give (10, -0.5).
            points.push_back(Vertex2{v.point.x + v.miter.x * v.offsets[k], v.point.y + v.miter.y * v.offsets[k]});
        }
        // Bit 2 is the closed flag of a DXF MLINE. A refused element ends the loop, but those
        // added before it stay.
        if (!mline->AddElement(points, (r.flags & 2) != 0)) break;
    }
    // Also reached when the first vertex lists no offsets, since the loop then never runs.
    if (mline->elementEnds.empty()) return nullptr;
    mline->UpdateExtents();
    return mline;
}
