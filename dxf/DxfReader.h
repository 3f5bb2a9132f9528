// Entry of the DXF reader: reads a DXF file into the drawing it is given.
#pragma once

#include <string>

class DrawingDatabase;

// Fills `drawing` (already reset by the caller) from the file; false when the
// file cannot be read as DXF.
bool ReadDxfFile(DrawingDatabase& drawing, const std::wstring& path);
