// Moving a fitted view the way a viewer's user does: zooming about the
// pointer and panning. The results keep the translation at zero and move
// the origin instead (the drawing point at the image centre), so that the
// single-precision vertices entities draw relative to it keep their
// precision however far the view is zoomed.
#pragma once

#include "view/Renderer.h"

// The view zoomed by `factor` about the image point (x, y) (pixels, x from
// the left, y from the bottom, as View::Place gives them): the drawing point
// there stays there. A factor that is not finite and above 0, or a scale it
// would take out of single precision, leaves the view as it is.
View ZoomView(const View& view, double factor, double x, double y);

// The view with the drawing moved by (dx, dy) pixels (y upwards).
View PanView(const View& view, double dx, double dy);
