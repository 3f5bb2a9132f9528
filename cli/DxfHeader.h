// Header variables of a text DXF file the readers do not keep: the release
// ($ACADVER) and the drawing units ($INSUNITS).
#pragma once

#include <string>

struct DxfHeaderFacts {
    std::string release;  // "" when the file has no $ACADVER
    int insUnits = -1;    // -1 when the file has no $INSUNITS
};

DxfHeaderFacts ReadDxfHeaderFacts(const std::string& path);

// The name of an $INSUNITS code ("millimeters"), "unitless" for 0 and unknown codes.
const char* UnitsName(int insUnits);
