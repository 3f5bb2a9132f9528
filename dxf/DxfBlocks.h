// The BLOCKS section of a DXF file: block definitions into the BlockTable.
#pragma once

#include "dxf/DxfGroupReader.h"

class DrawingDatabase;

// Reads the BLOCKS section the reader stands in (sectionKind 8). Searches for
// the next BLOCK record should stop at the section's end
// (FindGroupZero("BLOCK", "ENDSEC")), so that a file of many sections is read
// in one pass.
void ReadBlocks(DxfReader& reader, DrawingDatabase& drawing);
