// Conversion of LEADER records.
#include "dxf/DxfConvert.h"

#include "drawing/DrawingDatabase.h"
#include "entities/mmLeader.h"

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
