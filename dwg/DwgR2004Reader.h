// The R2004 container: masked file header, page map, section map and the
// compressed pages that hold the header variables, classes and objects.
#pragma once

#include "dwg/DwgFile.h"

// Reads an R2004 file from the stream over the whole file: 0, or -1 when the
// page map cannot be built.
int ReadDwgR2004Container(DwgBitStream& stream, DwgFile& file);
