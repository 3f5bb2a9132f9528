// Decoding of the header variables section.
#pragma once

#include "dwg/DwgFile.h"

// Decodes the header variables from the stream's position, row by row for
// the file's release. Every reference joins the file's reference list with
// its value as absolute handle; the nine table control references are kept.
void DecodeDwgHeaderVariables(DwgBitStream& stream, DwgFile& file);
