// Conversion of ELLIPSE records.
#include "dxf/DxfConvert.h"

#include "entities/mmEllipse.h"

EntityPtr ConvertDxfEllipse(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    const DxfEllipseRecord& r = rec.ellipse;
    auto e = MakeEllipse(r.center.x, r.center.y, r.majorEnd.x, r.majorEnd.y, r.majorEnd.z, r.extrusion.x,
                         r.extrusion.y, r.extrusion.z, r.ratio, r.startParam, r.endParam);
    // MakeEllipse can return null, and the record then gives no entity. The test must come before
    // the properties are copied, which needs an object.
    if (!e) return nullptr;
    e->CopyCommonProperties(properties);
    return e;
}
