// Which layout of a drawing the renderer draws: model space (as read) or
// the paper space of one layout, whose viewports draw model space.
#pragma once

#include <cstdint>

class DrawingDatabase;

// Makes the drawing show layout `index` of its layouts: for the model tab,
// model space; for a sheet, its paper-space entities in place of model
// space, framed by its paper when it gives one. Model space is measured
// first, so that viewports pass over what lies outside them by its extents.
// False (model space shown) for an index out of range.
bool ShowLayout(DrawingDatabase& drawing, int32_t index);

// Model space again, as read.
void ShowModelSpace(DrawingDatabase& drawing);
