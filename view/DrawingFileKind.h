// What kind of drawing a file holds, told by its first bytes.
#pragma once

#include <string>

// Whether the file is read as DWG: true when its first bytes are a DWG
// release string, false when they start a text or binary DXF file, and
// dwgByName (the caller's choice) otherwise or when it cannot be opened.
bool DwgByContent(const std::wstring& path, bool dwgByName);

// The same for a file starting with `head`.
bool DwgByHead(const std::string& head, bool dwgByName);
