// Entry of the DXF reader: reads a DXF file into the process-wide drawing.
#pragma once

#include <string>

// Fills Drawing() (already reset by the caller) from the file; false when the
// file cannot be read as DXF.
bool ReadDxfFile(const std::wstring& path);
