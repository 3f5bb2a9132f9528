// Conversion of LEADER, MULTILEADER, MLINE, IMAGE and WIPEOUT records.
#include "dxf/DxfConvert.h"

#include "drawing/AciPalette.h"
#include "drawing/DrawingColor.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfTables.h"
#include "entities/ImageBoundary.h"
#include "entities/mmBlockRef.h"
#include "entities/mmLeader.h"
#include "entities/mmMLine.h"
#include "entities/mmMultiLeader.h"
#include "entities/mmPolyline.h"
#include "entities/mmWipeout.h"


#include <cmath>
#include <memory>
#include <vector>

EntityPtr ConvertDxfLeader(const DxfEntityRecord& record, const mmObject& properties,
                           const DxfDestination& destination) {
    const DxfLeaderRecord& r = record.leader;
    const DrawingDatabase& db = destination.drawing;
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
    std::vector<Vertex2> boundary = ImageBoundary(placement, clip, r.clipType == 2);
    if (boundary.size() < 3) return nullptr;
    if (r.wipeout) {
        const DrawingDatabase& db = destination.drawing;
        auto wipeout = std::make_shared<mmWipeout>();
        wipeout->CopyCommonProperties(properties);
        wipeout->vertices = std::move(boundary);
        wipeout->fillRed = db.backgroundRed;
        wipeout->fillGreen = db.backgroundGreen;
        wipeout->fillBlue = db.backgroundBlue;
        wipeout->UpdateExtents();
        return wipeout;
    }
    auto frame = std::make_shared<mmPolyline>();
    frame->CopyCommonProperties(properties);
    frame->vertices = std::move(boundary);
    frame->vertices.push_back(frame->vertices.front());
    frame->UpdateExtents();
    return frame;
}

EntityPtr ConvertDxfMultiLeader(const DxfEntityRecord& record, const mmObject& properties,
                                const DxfDestination& destination) {
    const DxfMultiLeaderRecord& r = record.multiLeader;
    auto ml = std::make_shared<mmMultiLeader>();
    ml->CopyCommonProperties(properties);
    const double arrowSize = r.arrowSize > 0 ? r.arrowSize : 2.5;
    auto add = [&](const std::vector<Vertex2>& points, bool arrowhead) {
        if (ml->lines.size() >= mmMultiLeader::kMaxLines) return;
        auto line = std::make_shared<mmLeader>();
        line->CopyCommonProperties(properties);
        if (line->Build(points, false, arrowhead, arrowSize)) ml->lines.push_back(line);
    };
    for (const DxfMultiLeaderRecord::Leader& leader : r.leaders) {
        for (const std::vector<DxfPoint>& line : leader.lines) {
            std::vector<Vertex2> points;
            points.reserve(line.size() + 1);
            for (const DxfPoint& p : line) points.push_back(Vertex2{p.x, p.y});
            if (leader.hasLast) points.push_back(Vertex2{leader.last.x, leader.last.y});
            add(points, true);
        }
        // The landing runs from where the lines meet along its direction.
        if (leader.hasLast && leader.doglegLength > 0)
            add({Vertex2{leader.last.x, leader.last.y},
                 Vertex2{leader.last.x + leader.dogleg.x * leader.doglegLength,
                         leader.last.y + leader.dogleg.y * leader.doglegLength}},
                false);
    }
    if (r.hasText && !r.text.empty()) {
        DxfEntityRecord text;
        text.header = record.header;
        DxfMTextRecord& t = text.mtext;
        t.insertion = r.textLocation;
        t.direction = r.textDirection;
        t.height = r.textHeight;
        t.rotation = r.textRotation * 180.0 / 3.141592653589793;
        t.referenceWidth = r.textWidth;
        t.attachment = int8_t(r.attachment >= 1 && r.attachment <= 9 ? r.attachment : 1);
        t.text = r.text;
        ml->content = ConvertDxfMText(text, properties, destination);
    }
    if (!ml->content && (r.contentType == 1 || r.hasBlock) && !r.blockName.empty()) {
        // Drawn as a reference to the block, through the path every
        // reference takes.
        auto ref = std::make_shared<mmBlockRef>();
        ref->CopyCommonProperties(properties);
        const uint32_t word = uint32_t(r.blockColor), method = word >> 24;
        if (method == 0xC2) {
            ref->rgb = TrueColorRgb(word & 0xFFFFFF);
            ref->colorIndex = 256;  // its own colour, not by block
        } else if (method == 0xC3 && (word & 0xFF) >= 1 && (word & 0xFF) <= 255) {
            ref->colorIndex = int32_t(word & 0xFF);
            ref->rgb = PaletteRgb(ref->colorIndex);
        } else if (method == 0xC0) {
            const auto layer = destination.drawing.layers.find(properties.layer);
            if (layer != destination.drawing.layers.end()) ref->rgb = layer->second.rgb;
            ref->colorIndex = 256;
        }
        ref->AddVertex(r.blockPosition.x, r.blockPosition.y);
        ref->SetBlockName(WidenDxfText(r.blockName));
        const double sx = r.blockScale.x != 0 && std::isfinite(r.blockScale.x) ? r.blockScale.x : 1;
        const double sy = r.blockScale.y != 0 && std::isfinite(r.blockScale.y) ? r.blockScale.y : 1;
        ref->Scale(sx, sy, false);
        ref->Rotate(std::isfinite(r.blockRotation) ? r.blockRotation * 180.0 / 3.141592653589793 : 0, false);
        ref->UpdateExtents();
        ml->content = ref;
    }
    if (ml->lines.empty() && !ml->content) return nullptr;
    ml->UpdateExtents();
    return ml;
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
            if (k >= v.offsets.size()) break;
            points.push_back(Vertex2{v.point.x + v.miter.x * v.offsets[k], v.point.y + v.miter.y * v.offsets[k]});
        }
        if (!mline->AddElement(points, (r.flags & 2) != 0)) break;
    }
    if (mline->elementEnds.empty()) return nullptr;
    mline->UpdateExtents();
    return mline;
}
