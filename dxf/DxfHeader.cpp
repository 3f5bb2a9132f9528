/*
 * Walks the header's groups with the latest variable name from group 9 in hand, and takes a value
 * only when both that name and the group code match. Some values go straight to the drawing or the
 * reader. The rest wait in locals until the loop ends, so a header that breaks off early still
 * sets the code page, point style and pen ends.
 */
#include "dxf/DxfHeader.h"

#include "drawing/DrawingDatabase.h"
#include "entities/ReaderText.h"
#include "dxf/DxfFileFacts.h"
#include "dxf/DxfGroupReader.h"

#include <cmath>
#include <cstring>
#include <string>

// Gives 65001 for UTF-8 and 0 for the decoder's default. "AC1021" gives 1021 and so 65001;
// "AC1015" gives 1015, and the page name decides.
unsigned DxfTextCodePage(const char* version, const char* codePageName) {
    // "AC1021" and later hold UTF-8.
    if (version && std::strncmp(version, "AC", 2) == 0 && std::strlen(version) == 6) {
        int number = 0;
        bool digits = true;
        for (int i = 2; i < 6; ++i) {
            const char c = version[i];
            digits = digits && c >= '0' && c <= '9';
            number = number * 10 + (c - '0');
        }
        if (digits && number >= 1021) return 65001;
    }
    const unsigned page = codePageName ? CodePageFromName(codePageName) : 0;
    return page == 1252 ? 0 : page;
}

void ReadHeader(DxfReader& r, DrawingDatabase& drawing) {
    std::string variable, version, page;
    int32_t pointMode = 0, insUnits = -1, endCaps = 0, joinStyle = 0;
    double pointSize = 0;
    DxfGroup g;
    while (!r.AtEnd() && !r.sawNul && !r.readError) {
        r.Mark();
        r.ReadGroup(g);
        // After a cut code line g still holds the previous group, which would be applied a second
        // time.
        if (r.lastCodeCut) break;
        if (g.code == 0) {
            // Only ENDSEC ends a header; anything else is left for the section walk.
            if (!g.ValueIs("ENDSEC")) r.Rewind();
            r.sectionKind = DxfSection::None;
            break;
        }
        if (g.code == 9)
            variable.assign(g.text, size_t(g.length));
        else if (g.code == 40 && variable == "$LTSCALE") {
            drawing.lineTypes.SetDrawingScale(g.Real());
        } else if (g.code == 70 && variable == "$PDMODE")
            pointMode = g.Int();
        else if (g.code == 280 && variable == "$ENDCAPS")
            endCaps = g.Int();
        else if (g.code == 280 && variable == "$JOINSTYLE")
            joinStyle = g.Int();
        else if (g.code == 40 && variable == "$PDSIZE")
            pointSize = g.Real();
        else if (g.code == 70 && variable == "$INSUNITS")
            drawing.insUnits = insUnits = g.Int();
        else if (g.code == 70 && variable == "$PSLTSCALE")
            r.paper.psLtScale = g.Int() != 0 ? 1 : 0;
        else if (g.code == 290 && variable == "$LWDISPLAY")
            r.paper.lwDisplay = g.Int() != 0 ? 1 : 0;
        else if (g.code == 1 && variable == "$ACADVER")
            version.assign(g.text, size_t(g.length));
        else if (g.code == 3 && variable == "$DWGCODEPAGE")
            page.assign(g.text, size_t(g.length));
    }
    if (r.facts) {
        r.facts->release = version;
        // -1 stands for no usable unit: the variable was missing or outside 0 to 999. The drawing
        // keeps the number as read.
        r.facts->insUnits = insUnits >= 0 && insUnits < 1000 ? insUnits : -1;
    }
    // Done after the loop because the version and the page name may come in either order.
    drawing.texts.SetCodePage(DxfTextCodePage(version.c_str(), page.c_str()));
    drawing.pointStyle = PointStyle::FromHeader(pointMode, pointSize);
    drawing.penEnds = PenEnds::FromHeader(endCaps, joinStyle);
}
