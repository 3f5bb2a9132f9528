// The R2004 container: masked file header, page map, section map and the
// compressed pages that hold the header variables, classes and objects.
#pragma once

#include "dwg/DwgFile.h"

#include <cstdint>
#include <vector>

// Reads an R2004 file from the stream over the whole file: 0, or -1 when the
// page map cannot be built.
int ReadDwgR2004Container(DwgBitStream& stream, DwgFile& file);

// Decodes the rebuilt sections of an R2004 or later file (any may be null):
// classes, header variables, and the objects through their map; then
// resolves the references.
void DecodeDwgSectionBuffers(const std::vector<uint8_t>* classes, const std::vector<uint8_t>* header,
                             const std::vector<uint8_t>* objects, const std::vector<uint8_t>* map,
                             DwgFile& file);
