/*
 * Changes a colour in place: under Gray, pure red gives 0.299 in all three channels.
 */
#include "render/ColorPolicy.h"

void PlottedColor(ColorPolicy policy, float& r, float& g, float& b) {
    switch (policy) {
    case ColorPolicy::Mono: r = g = b = 0; break;
    case ColorPolicy::Gray: r = g = b = 0.299f * r + 0.587f * g + 0.114f * b; break;
    case ColorPolicy::AsIs: break;
    }
}
