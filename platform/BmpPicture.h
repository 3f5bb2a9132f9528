// A reader of BMP files of its own (no maintained Debian library decodes BMP
// alone): the Windows and OS/2 headers, 1, 4, 8, 16, 24 and 32 bits a pixel,
// uncompressed or with bit fields; run-length coded files are not read.
// Every offset and size is checked against the file before use.
#pragma once

#include "platform/PictureFile.h"

#include <cstdio>

// `file` at its start, `fileBytes` long.
PictureRead ReadBmpPicture(std::FILE* file, uint64_t fileBytes, PictureLimits& limits, Picture& out);
