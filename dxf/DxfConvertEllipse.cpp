// Conversion of ELLIPSE records.
#include "dxf/DxfConvert.h"

#include "drawing/DrawingDatabase.h"
#include "entities/mmEllipse.h"

// Hands the record's geometry to MakeEllipse, notes a refusal as not drawn, and copies the common
// properties only onto an ellipse that was made; a normalised one is kept, with a note.
EntityPtr ConvertDxfEllipse(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& to) {
    const DxfEllipseRecord& r = rec.ellipse;
    bool normalised = false;
    auto e = MakeEllipse(r.center.x, r.center.y, r.majorEnd.x, r.majorEnd.y, r.majorEnd.z, r.extrusion.x,
                         r.extrusion.y, r.extrusion.z, r.ratio, r.startParam, r.endParam, &normalised);
    if (!e) {
        to.drawing.notes.NotDrawn("ELLIPSE");
        return nullptr;
    }
    if (normalised) to.drawing.notes.Note(kEllipseNormalisedNote);
    e->CopyCommonProperties(properties);
    return e;
}
