// Entry of the DXF reader: reads a DXF file into the drawing it is given.
#pragma once

#include <string>

class DrawingDatabase;
struct DxfFileFacts;

// Fills `drawing` (already reset by the caller) from the file; false when the
// file cannot be read as DXF. With `facts`, what the file stores beyond the
// drawing is gathered on the same pass.
bool ReadDxfFile(DrawingDatabase& drawing, const std::wstring& path, DxfFileFacts* facts = nullptr);
