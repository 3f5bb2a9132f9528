#include "dxf/DxfHeader.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfGroupReader.h"

void ReadHeader(DxfReader& r, DrawingDatabase& drawing) {
    DxfGroup g;
    // The variable whose value groups follow (group 9 names it).
    bool insUnits = false;
    while (!r.AtEnd()) {
        r.Mark();
        r.ReadGroup(g);
        if (r.lastCodeCut) return;
        if (g.code == 0) {
            // Only ENDSEC ends a header; anything else is left for the section walk.
            if (!g.ValueIs("ENDSEC")) r.Rewind();
            r.sectionKind = DxfSection::None;
            return;
        }
        if (g.code == 9)
            insUnits = g.ValueIs("$INSUNITS");
        else if (insUnits && g.code == 70)
            drawing.insUnits = ParseInteger(g.value);
    }
}
