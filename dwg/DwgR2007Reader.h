// The R2007 container: Reed-Solomon coded file header, page map, section
// map and pages, whose header variables, classes and objects then decode as
// those of the R2004 container do.
#pragma once

#include "dwg/DwgFile.h"

// Reads an R2007 file from the stream over the whole file: 0, -1 when
// the file header, page map or section map cannot be read, kDwgDamaged when
// a section claims more bytes than its pages produce.
int ReadDwgR2007Container(DwgBitStream& stream, DwgFile& file);
