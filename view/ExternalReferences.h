// External references: the drawings (DXF or DWG) a drawing's blocks refer
// to, read once the drawing is read, with the same readers, each into the
// contents of its block, so that drawing (which keeps the drawing as it is)
// finds them like any block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DrawingDatabase;

// How deep references are followed: the drawing's own are at depth 0, those
// of the drawings they read at 1, ...; one at kMaxReferenceDepth is not read.
constexpr int32_t kMaxReferenceDepth = 4;
// The bytes the files of all references of one drawing may hold together:
// this many times the drawing's own file, plus kReferenceBytesFixed.
constexpr uint64_t kReferenceBytesPerDrawingByte = 4;
constexpr uint64_t kReferenceBytesFixed = uint64_t(64) << 20;
// Files read at most for one drawing, however small, and references looked
// for at most (each may look through a folder for its name in another case).
constexpr size_t kMaxReferencesRead = 64;
constexpr size_t kMaxReferencesLookedFor = 4 * kMaxReferencesRead;
// Lines ExternalReferenceNotes gives at most before one that counts the rest.
constexpr size_t kMaxReferenceNotes = 16;

// Reads the drawing of every reference in `drawing.externalReferences` (as
// its reader recorded them; `path` is the file the drawing was read from) and
// sets each one's state. A drawing read becomes its block's contents: its
// model space, moved by the block's base point; its layers, text styles,
// dimension styles and blocks come along as "BLOCK|name" (layer 0 is the
// drawing's own layer 0, so its entities take the layer of the reference
// placing them; a layer the drawing already holds under that name keeps the
// drawing's settings: shown or not, its colour for entities coloured by
// layer); its dashes are kept apart from the drawing's. References of a
// read drawing are followed in turn (their blocks "BLOCK|INNER") and listed
// after the drawing's own, except overlays, which only the drawing that
// attaches them shows. A file that is missing, no regular file, no readable
// drawing, one of the drawings that refer to it, too deep or over the bytes
// allowed leaves its block empty; the rest draws. The notes of a drawing
// read are counted in with the drawing's.
void ResolveExternalReferences(DrawingDatabase& drawing, const std::wstring& path);

// The lines a conversion tells its user for the references that were not
// read (an overlay inside a reference aside): "external reference NAME
// (STORED PATH): STATE", at most kMaxReferenceNotes of them, then one line
// with the count of the others.
std::vector<std::string> ExternalReferenceNotes(const DrawingDatabase& drawing);
