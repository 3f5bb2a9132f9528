#include "dxf/DxfReader.h"

// Placeholder until the reader exists.
bool ReadDxfFile(const std::wstring&) { return false; }
