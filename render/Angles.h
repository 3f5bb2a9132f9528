// The one value of pi, for the angles of drawings (degrees in files,
// radians in the maths).
#pragma once

constexpr double kPi = 3.141592653589793;
