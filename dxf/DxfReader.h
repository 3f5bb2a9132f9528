// Entry of the DXF reader: reads a DXF file into the drawing it is given.
#pragma once

#include <string>

#include "dxf/DxfGroupReader.h"

class DrawingDatabase;
struct DxfFileFacts;

// Fills `drawing` (already reset by the caller) from the file; false when the
// file cannot be read as DXF. With `facts`, what the file stores beyond the
// drawing is gathered on the same pass. A large ENTITIES section is read on
// several threads made for this read (`options`), with the same drawing as
// one thread reads.
bool ReadDxfFile(DrawingDatabase& drawing, const std::wstring& path, DxfFileFacts* facts = nullptr,
                 const DxfReadOptions& options = DxfReadOptions());
