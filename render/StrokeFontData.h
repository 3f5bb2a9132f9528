// The single-stroke faces compiled into the library: each the text of one
// Hershey font file (.jhf), by its name ("rowmans", "rowmand", ...).
#pragma once

#include <cstddef>

struct StrokeFontFile {
    const char* name;
    const char* text;
};

extern const StrokeFontFile kStrokeFontFiles[];
extern const size_t kStrokeFontFileCount;
