// Conversion of a decoded DWG drawing into the drawing it is given.
#pragma once

#include "dwg/DwgFile.h"

#include <cstddef>
#include <memory>
#include <string>

class DrawingDatabase;

// Dimension styles, line types, text styles, layers, blocks and model space,
// in this order, into `drawing` (already reset by the caller); then the
// pictures of its raster images, looked for from `drawingPath` (the file it
// was read from; empty: from memory, or none).
void ConvertDwgDrawing(const DwgFile& file, DrawingDatabase& drawing, const std::wstring& drawingPath = {});

// Whether the conversion draws entities of this object type (a fixed type
// number or the number of one of the file's classes). Parts of others
// (vertices, block ends) count as not drawn here.
bool DwgEntityTypeDrawn(const DwgFile& file, uint32_t type);

// Steps the walks through a drawing's object array (block entities from
// first to last, polyline vertices) may take together. A sound drawing needs
// about one step per object; the bound keeps a hostile one, whose blocks or
// polylines all point at the same long run of objects, linear in its size.
size_t DwgWalkBudget(const DwgFile& file);
