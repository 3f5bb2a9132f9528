// The BLOCKS section of a DXF file: block definitions into the BlockTable.
#pragma once

#include "dxf/DxfGroupReader.h"

// Reads the BLOCKS section the reader stands in (sectionKind 8).
void ReadBlocks(DxfReader& reader);
