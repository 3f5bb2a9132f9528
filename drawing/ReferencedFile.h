// Where a file a drawing refers to (a raster image's picture, another
// drawing) is looked for: its stored path when that is absolute; the stored
// path taken from the drawing's folder when it is relative; its file name
// in the drawing's folder. Both '\' and '/' separate the stored path's
// parts, as the programs that write drawings on either system store them.
// A drawing read from memory (no path of its own) looks at the absolute
// stored path alone. Only regular files are found: never a folder, a
// device or a pipe.
#pragma once

#include <string>
#include <vector>

// The places to look, in order (no place twice).
std::vector<std::wstring> ReferencedFileCandidates(const std::wstring& stored, const std::wstring& drawingPath);

// The first candidate that is a regular file; empty when there is none.
std::wstring FindReferencedFile(const std::wstring& stored, const std::wstring& drawingPath);

// A stored path's text (UTF-8) as a wide string.
std::wstring WideFromUtf8(const std::string& text);
