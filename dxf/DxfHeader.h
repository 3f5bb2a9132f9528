// The HEADER section of a DXF file: the variables the conversion uses.
#pragma once

#include "dxf/DxfGroupReader.h"

// Reads the current HEADER section up to its ENDSEC, keeping $LTSCALE
// (finite and above 0, otherwise 1) in the reader.
void ReadDxfHeader(DxfReader& reader);
