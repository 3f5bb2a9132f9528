#include "drawing/Layout.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

bool Layout::PaperBox(Extents& box) const {
    const bool paper = paperWidth > 0 && paperHeight > 0 && Finite(paperWidth) && Finite(paperHeight) &&
                       paperWidth < 1e7 && paperHeight < 1e7;
    if (paper) {
        const double perUnit = MillimetresPerUnit();
        const bool turned = (rotation & 1) != 0;
        // The margins stay with the paper's edges as it turns: after a
        // quarter turn counterclockwise the right margin is at the bottom.
        double w = paperWidth, h = paperHeight, left = marginLeft, bottom = marginBottom;
        if (turned) std::swap(w, h);
        switch (rotation & 3) {
        case 1: left = marginBottom; bottom = marginRight; break;
        case 2: left = marginRight; bottom = marginTop; break;
        case 3: left = marginTop; bottom = marginLeft; break;
        default: break;
        }
        if (!Finite(left) || std::fabs(left) > w) left = 0;
        if (!Finite(bottom) || std::fabs(bottom) > h) bottom = 0;
        double ox = Finite(originX) && std::fabs(originX) < 1e7 ? originX : 0;
        double oy = Finite(originY) && std::fabs(originY) < 1e7 ? originY : 0;
        const double x0 = -left - ox, y0 = -bottom - oy;
        box = {x0 / perUnit, y0 / perUnit, (x0 + w) / perUnit, (y0 + h) / perUnit};
        return true;
    }
    if (hasLimits && Finite(limits.minX) && Finite(limits.minY) && Finite(limits.maxX) && Finite(limits.maxY) &&
        limits.maxX > limits.minX && limits.maxY > limits.minY && limits.maxX - limits.minX < kUnboundedSize &&
        limits.maxY - limits.minY < kUnboundedSize) {
        box = limits;
        return true;
    }
    return false;
}

double Layout::PlotScale() const {
    const double s = scaleNumerator / scaleDenominator;
    return s > 0 && Finite(s) && s < 1e9 && s > 1e-9 ? s : 1.0;
}

int32_t FindLayout(const std::vector<Layout>& layouts, const std::wstring& name) {
    auto lower = [](std::wstring s) {
        for (wchar_t& c : s) c = wchar_t(std::towlower(wint_t(c)));
        return s;
    };
    const std::wstring key = lower(name);
    for (size_t i = 0; i < layouts.size(); ++i)
        if (lower(layouts[i].name) == key) return int32_t(i);
    return -1;
}

void SortLayouts(std::vector<Layout>& layouts) {
    std::stable_sort(layouts.begin(), layouts.end(), [](const Layout& a, const Layout& b) {
        if (a.model != b.model) return a.model;
        return a.tabOrder < b.tabOrder;
    });
}
