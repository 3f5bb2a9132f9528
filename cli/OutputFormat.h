// The kinds of file the command writes, told by a name's extension or by
// --format.
#pragma once

#include <string>

enum class OutputFormat { Png, Bmp, Jpeg, Tiff, Webp, Svg, Pdf };

// "png", "bmp", "jpeg" or "jpg", "tiff" or "tif", "webp", "svg", "pdf" (any
// case) to a format; false for anything else.
bool FormatFromName(const std::string& name, OutputFormat& format);
// The format a path's extension names; false when it names none.
bool FormatFromExtension(const std::string& path, OutputFormat& format);
// The extension outputs of the format get (".png").
const char* FormatExtension(OutputFormat format);
// SVG and PDF: the drawing as vectors, not an image.
bool IsVectorFormat(OutputFormat format);
// Formats with transparency: PNG, TIFF, WebP (and the vector formats).
bool HasAlpha(OutputFormat format);
// JPEG and WebP.
bool IsLossy(OutputFormat format);
// The names --format takes.
const char* FormatNames();

// The lower-case extension of a path with its dot (".png"), or "".
std::string LowerExtension(const std::string& path);
