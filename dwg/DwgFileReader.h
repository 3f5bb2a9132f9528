// Loading of a DWG file, release recognition and the R13 to R2000 sections:
// file header and locators, auxiliary header, preview, header variables,
// classes and the object map, each verified by its CRC.
#pragma once

#include "dwg/DwgFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

// The largest file the reader loads. A file is read whole into memory, and
// everything decoded from it is bounded by its size; far larger than any
// drawing the supported releases produce, small enough that a hostile or
// damaged file cannot make the reader take gigabytes.
constexpr uint64_t kMaxDwgFileBytes = uint64_t(1) << 30;

// The result of a read whose container refused a section or page claiming
// more bytes than its compressed data produces: a damaged file.
constexpr int kDwgDamaged = -2;

// Reads the file into `file`: 0 on success, kDwgDamaged for a damaged
// container, -1 on any other failure (the release
// that was recognised stays in file.release). The version string is read and
// checked first: a file that is no DWG of a supported release, or one larger
// than kMaxDwgFileBytes, is refused before the rest of it is read.
int ReadDwgFileData(const std::filesystem::path& path, DwgFile& file);

// The same over a buffer already in memory (the buffer is not kept).
int ReadDwgBuffer(const uint8_t* data, size_t size, DwgFile& file);

// The release named by the six-byte version string at the start of `data`
// (`size` bytes available); kDwgUnknown when none matches.
int32_t DwgReleaseOfVersion(const uint8_t* data, size_t size);

// Sets the release from the version string and runs that release's reader;
// -1 when no version string matches or the release is refused, kDwgDamaged
// as above.
int DwgRecognizeRelease(DwgBitStream& stream, DwgFile& file);

// The sections of an R13, R14 or R2000 file: 0, 1 (file header CRC
// mismatch) or -1.
int ReadDwgR13Sections(DwgBitStream& stream, DwgFile& file);
