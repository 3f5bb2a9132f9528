// The last step of an even-odd fill whose loops have been inverted into the
// stencil: the cover quad over a box (in the current frame), drawn where the
// stencil is set, clearing it; then the stencil is switched off.
#pragma once

class Canvas;

// The stencil function and operation of the cover are set first unless the
// caller has set its own (setState false).
void CoverStencil(Canvas& canvas, double minX, double minY, double maxX, double maxY, bool setState = true);
