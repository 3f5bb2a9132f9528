/*
 * Gives the English name of a drawing unit code by looking it up in a fixed table.
 */
#include "cli/DxfHeader.h"

#include <cstddef>

namespace {

// The position is the code, so entries must keep their order: 4 gives "millimeters".
const char* const kUnits[] = {
    "unitless",    "inches",      "feet",        "miles",      "millimeters", "centimeters", "meters",
    "kilometers",  "microinches", "mils",        "yards",      "angstroms",   "nanometers",  "microns",
    "decimeters",  "decameters",  "hectometers", "gigameters", "astronomical units", "light years", "parsecs",
};

}  // namespace

const char* UnitsName(int code) {
    if (code < 0 || size_t(code) >= sizeof kUnits / sizeof kUnits[0]) return "unitless";
    return kUnits[code];
}
