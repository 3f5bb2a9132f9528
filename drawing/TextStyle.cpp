/*
 * Normalises each style record as it enters the table, so that a lookup hands out values the texts
 * can use unchecked. Adding and finding both go through TextStyleKey, which is why names match in
 * either ASCII case.
 */
#include "drawing/TextStyle.h"

#include <cmath>

void AddTextStyle(TextStyleTable& styles, const std::string& name, double fixedHeight, double widthFactor,
                  double obliqueDegrees, const TextStyleFont& font) {
    TextStyle style;
    style.font = font;
    style.name = name;
    style.fixedHeight = std::isfinite(fixedHeight) && fixedHeight > 0 ? fixedHeight : 0;
    style.widthFactor = std::isfinite(widthFactor) && widthFactor > 0 ? widthFactor : 1;
    style.obliqueDegrees = std::isfinite(obliqueDegrees) ? obliqueDegrees : 0;
    // emplace leaves an entry already there as it is: after "Standard", a record "STANDARD"
    // changes nothing.
    styles.emplace(TextStyleKey(name), style);
}

const TextStyle* FindTextStyle(const TextStyleTable& styles, const std::string& styleName) {
    const auto style = styles.find(TextStyleKey(styleName.empty() ? std::string("STANDARD") : styleName));
    return style == styles.end() ? nullptr : &style->second;
}

void ApplyTextStyle(const TextStyleTable& styles, const std::string& styleName, bool hasWidthFactor, bool hasOblique,
                    double& height, double& widthFactor, double& obliqueDegrees) {
    const TextStyle* style = FindTextStyle(styles, styleName);
    if (!style) return;
    if (!hasWidthFactor) widthFactor = style->widthFactor;
    if (!hasOblique) obliqueDegrees = style->obliqueDegrees;
    // Written as a negation so that a NaN height also counts as missing.
    if (!(height > 0) && style->fixedHeight > 0) height = style->fixedHeight;
}
