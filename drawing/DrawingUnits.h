// The drawing's length unit ($INSUNITS of a DXF header) in millimetres.
#pragma once

#include <cstdint>

// Millimetres in one drawing unit for an $INSUNITS code. Unitless drawings
// (code 0) and codes outside the table are taken as millimetres.
double MillimetresPerUnit(int32_t insUnits);
