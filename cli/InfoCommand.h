// plotvane --info: what a drawing holds, for a user whose drawing does not
// show as expected.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Prints the release, the counts of objects (DWG) or entities (DXF) by type,
// the layers with their colours, the blocks with their entity counts and,
// for DWG, whether every checksum matched. Returns the exit code: 0 when
// the drawing was read, 1 when it was not.
// With json, the same facts (and the extents, units and kinds not drawn)
// as one JSON object.
// The text styles are listed with the face each one gets under `fonts`.
struct FontChoices;
int RunInfo(const std::string& path, std::FILE* out = stdout, bool json = false, const FontChoices* fonts = nullptr);

// The name of a DWG object type number ("LINE", "LAYER", ...; "IMAGE" and
// "WIPEOUT" for the numbers the decoder gives those classes), or "" when the
// number is not one of the fixed types.
const char* DwgTypeName(uint32_t type);
