/*
 * Stores text styles and fills the gaps of a text from them. AddTextStyle replaces unusable
 * numbers before storing, so ApplyTextStyle can copy the width factor and angle untested. Both
 * look up by TextStyleKey, so "Standard" and "STANDARD" are one entry.
 */
#include "drawing/TextStyle.h"

#include <cmath>

void AddTextStyle(TextStyleTable& styles, const std::string& name, double fixedHeight, double widthFactor,
                  double obliqueDegrees) {
    TextStyle style;
    style.fixedHeight = std::isfinite(fixedHeight) && fixedHeight > 0 ? fixedHeight : 0;
    style.widthFactor = std::isfinite(widthFactor) && widthFactor > 0 ? widthFactor : 1;
    style.obliqueDegrees = std::isfinite(obliqueDegrees) ? obliqueDegrees : 0;
    styles.emplace(TextStyleKey(name), style);
}

void ApplyTextStyle(const TextStyleTable& styles, const std::string& styleName, bool hasWidthFactor, bool hasOblique,
                    double& height, double& widthFactor, double& obliqueDegrees) {
    const auto style = styles.find(TextStyleKey(styleName.empty() ? std::string("STANDARD") : styleName));
    if (style == styles.end()) return;
    if (!hasWidthFactor) widthFactor = style->second.widthFactor;
    if (!hasOblique) obliqueDegrees = style->second.obliqueDegrees;
    // The negated test also treats a NaN height as missing, which height <= 0 would not.
    if (!(height > 0) && style->second.fixedHeight > 0) height = style->second.fixedHeight;
}
