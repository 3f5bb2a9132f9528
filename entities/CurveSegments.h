// How finely a circular curve is drawn: as few chords as keep it within a
// quarter of a pixel of the true curve at the image scale, never more than
// the most a curve is ever drawn with.
#pragma once

// Chords for a sweep of `sweep` radians of a curve of `radius` drawing units
// at `scale` pixels per unit: from 1 up to `most` (and `most` when the scale
// or the radius gives no answer).
int CurveSegments(double radius, double scale, double sweep, int most);
