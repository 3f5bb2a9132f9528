// The names of the drawing units a DXF header's $INSUNITS codes give.
#pragma once

// The name of an $INSUNITS code ("millimeters"), "unitless" for 0 and unknown codes.
const char* UnitsName(int insUnits);
