// plotvane --info: what a drawing holds, for a user whose drawing does not
// show as expected.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Prints the release, the counts of objects (DWG) or entities (DXF) by type,
// the layers with their colours, the blocks with their entity counts and,
// for DWG, whether every checksum matched. Returns the exit code: 0 when
// the drawing was read, 1 when it was not.
// As JSON the same facts, in one schema for DXF and DWG (the manual page
// lists its keys). The text styles are listed with the face each one gets
// under `fonts`.
// Several inputs: one after the other (text), a JSON array (Json; one input
// gives one object), or one object a line (JsonLines). Returns 0 when every
// drawing was read, 1 when one was not.
struct FontChoices;
enum class InfoForm { Text, Json, JsonLines };
// failure, when given, receives the message of the last drawing not read.
// fromMemory: the paths are private copies of bytes given, so the files a
// drawing refers to are looked for only by absolute stored paths.
int RunInfo(const std::vector<std::string>& paths, std::FILE* out, InfoForm form, const FontChoices* fonts = nullptr,
            std::string* failure = nullptr, bool fromMemory = false);

// The name of a DWG object type number ("LINE", "LAYER", ...; "IMAGE" and
// "WIPEOUT" for the numbers the decoder gives those classes), or "" when the
// number is not one of the fixed types.
const char* DwgTypeName(uint32_t type);
