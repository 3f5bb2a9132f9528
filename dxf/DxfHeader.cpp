#include "dxf/DxfHeader.h"

#include "dxf/DxfTables.h"

#include <cmath>

void ReadDxfHeader(DxfReader& r) {
    DxfGroup g;
    bool ltscale = false;  // the variable just named is $LTSCALE
    while (!r.AtEnd() && !r.sawNul && !r.readError) {
        r.Mark();
        r.ReadGroup(g);
        if (g.code == 0) {
            if (g.ValueIs("ENDSEC")) r.sectionKind = DxfSection::None;
            else r.Rewind();  // a section left open: the next search finds what follows
            return;
        }
        if (g.code == 9) {
            ltscale = g.ValueIs("$LTSCALE");
        } else if (ltscale && g.code == 40) {
            const double v = ParseReal(g.value);
            r.lineTypeScale = std::isfinite(v) && v > 0 ? v : 1.0;
            ltscale = false;
        }
    }
}
