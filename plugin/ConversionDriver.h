// One conversion of a drawing file into a packed DIB, as the exports and the
// command-line converter run it.
#pragma once

#include "platform/GlobalMemory.h"
#include "view/DrawingFileKind.h"

#include <cstddef>
#include <string>

class DrawingDatabase;
struct ReadFailure;

// Room the messages need in the caller's buffer, terminating zero included.
constexpr size_t kMessageCapacity = 64;

// The messages of a read and of a drawing that failed.
constexpr const char* kDxfReadFailed = "Error reading DXF file!";
constexpr const char* kDwgReadFailed = "Error reading DWG file!";
constexpr const char* kDxfGenerateFailed = "Error generating image from DXF file!";
constexpr const char* kDwgGenerateFailed = "Error generating image from DWG file!";

// Copies the message into the buffer, cut to `capacity` bytes with its zero;
// nothing for a null buffer.
void WriteConversionMessage(char* buffer, size_t capacity, const char* text) noexcept;

// path: the file's 8-bit path (any length); buffer: the option string on
// entry, an empty text on success or the message on failure (it must hold
// `capacity` bytes, at least kMessageCapacity). dwg selects the DWG reader when the
// content names neither kind (DwgByContent).
// showNotice: run the daily notice first (the plug-in does, the command does not).
// Returns the packed DIB, owned by the caller, or nullptr.
//
// Every call works on a drawing, glyph cache and view of its own: calls on
// different threads at the same time do not disturb one another. An
// exception inside the read (an allocation that fails) ends it with the read
// message, one inside the drawing or the packing with the generate message.
// noFont, when given, is set when the drawing's texts could not be drawn
// for want of a font face.
GlobalHandle ConvertDrawing(const char* path, char* buffer, size_t capacity, bool dwg, bool showNotice,
                            bool* noFont = nullptr);

// The reading step of a conversion: resets the drawing (background from
// blackBackground) and reads the file into it. False with the message in
// `buffer` (`capacity` bytes, at least kMessageCapacity) on failure; noFont
// as for ConvertDrawing. The reader follows the file's content, `dwg` (the
// file's name) only when the file cannot be looked at; a file whose content
// names neither kind is no drawing. readAsDwg, when given, tells which was
// used; failure, when given, receives why nothing was read (ReadFailure).
bool ReadDrawingFile(DrawingDatabase& drawing, const char* path, bool dwg, bool blackBackground, char* buffer,
                     size_t capacity, bool* noFont = nullptr, bool* readAsDwg = nullptr,
                     ReadFailure* failure = nullptr);
