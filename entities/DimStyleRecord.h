// A dimension style as a drawing's table holds it: the values a dimension
// drawn in it takes.
#pragma once

#include <cstdint>
#include <string>

struct DimStyleRecord {
    int32_t number = 0;
    std::wstring name;
    std::wstring arrowBlock1;  // DIMBLK1
    std::wstring arrowBlock2;  // DIMBLK2
    double arrowSize = 0;      // DIMASZ
    double extOffset = 0;      // DIMEXO
    double extExtension = 0;   // DIMEXE
    double dimExtension = 0;   // DIMDLE
    double textHeight = 0;     // DIMTXT
    double textGap = 0;        // DIMGAP
    int32_t textVertical = 0;  // DIMTAD
    int32_t dimLineColor = 0;  // DIMCLRD
    int32_t extLineColor = 0;  // DIMCLRE
    int32_t textColor = 0;     // DIMCLRT
    double tickSize = 0;       // DIMTSZ: ticks in place of arrowheads when above 0
    int32_t angularDecimals = 0;  // DIMADEC (-1: those of DIMDEC)
    int32_t decimals = 4;         // DIMDEC
    int32_t angularUnit = 0;      // DIMAUNIT: 0 degrees, 1 d/m/s, 2 gradians, 3 radians
    std::string textStyle;        // DIMTXSTY: the name of its texts' style (empty: STANDARD)

    // The "Standard" style a drawing without dimension styles gets, under
    // this number.
    static DimStyleRecord Standard(int32_t number);
};
