#include "drawing/DrawingUnits.h"

double MillimetresPerUnit(int32_t code) {
    static const double kMillimetres[] = {
        1.0,                  // 0 unitless: taken as millimetres
        25.4,                 // 1 inches
        304.8,                // 2 feet
        1609344.0,            // 3 miles
        1.0,                  // 4 millimetres
        10.0,                 // 5 centimetres
        1000.0,               // 6 metres
        1.0e6,                // 7 kilometres
        25.4e-6,              // 8 microinches
        0.0254,               // 9 mils
        914.4,                // 10 yards
        1.0e-7,               // 11 angstroms
        1.0e-6,               // 12 nanometres
        1.0e-3,               // 13 microns
        100.0,                // 14 decimetres
        1.0e4,                // 15 decametres
        1.0e5,                // 16 hectometres
        1.0e12,               // 17 gigametres
        1.495978707e14,       // 18 astronomical units
        9.4607304725808e18,   // 19 light years
        3.0856775814913673e19 // 20 parsecs
    };
    if (code < 0 || code >= int32_t(sizeof kMillimetres / sizeof kMillimetres[0])) return 1.0;
    return kMillimetres[code];
}
