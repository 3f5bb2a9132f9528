#include "dwg/DwgReader.h"

// Placeholder until the reader exists.
bool ReadDwgFile(const std::wstring&, char*, size_t) { return false; }
