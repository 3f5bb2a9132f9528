#include "drawing/Layout.h"

#include "entities/mmViewport.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

bool Layout::PaperBox(Extents& box) const {
    auto usable = [](const Extents& e) {
        return Finite(e.minX) && Finite(e.minY) && Finite(e.maxX) && Finite(e.maxY) && e.maxX > e.minX &&
               e.maxY > e.minY && e.maxX - e.minX < kUnboundedSize && e.maxY - e.minY < kUnboundedSize;
    };
    const bool paper = paperWidth > 0 && paperHeight > 0 && Finite(paperWidth) && Finite(paperHeight) &&
                       paperWidth < 1e7 && paperHeight < 1e7;
    if (!paper) {
        // Without a paper size the limits frame the sheet when they hold
        // what it holds (writers leave default limits behind).
        if (!hasLimits || !usable(limits)) return false;
        if (hasExtents && usable(extents) &&
            (extents.minX < limits.minX || extents.minY < limits.minY || extents.maxX > limits.maxX ||
             extents.maxY > limits.maxY))
            return false;
        box = limits;
        return true;
    }
    const double perUnit = MillimetresPerUnit();
    const bool turned = (rotation & 1) != 0;
    double w = (turned ? paperHeight : paperWidth) / perUnit, h = (turned ? paperWidth : paperHeight) / perUnit;
    // Limits of the paper's size are where the paper lies.
    if (hasLimits && usable(limits) && std::fabs(limits.maxX - limits.minX - w) <= 0.02 * w &&
        std::fabs(limits.maxY - limits.minY - h) <= 0.02 * h) {
        box = limits;
        return true;
    }
    // Else the printable area's lower left corner (less the plot origin)
    // is the origin. The margins and the offsets stay with the paper's
    // edges as it turns: after a quarter turn counterclockwise the right
    // margin is at the bottom.
    double left = marginLeft, bottom = marginBottom;
    double ox = originX, oy = originY;
    switch (rotation & 3) {
    case 1: left = marginBottom; bottom = marginRight; break;
    case 2: left = marginRight; bottom = marginTop; break;
    case 3: left = marginTop; bottom = marginLeft; break;
    default: break;
    }
    if (turned) std::swap(ox, oy);
    auto bounded = [](double v, double limit) { return Finite(v) && std::fabs(v) <= limit ? v : 0.0; };
    left = bounded(left, paperWidth + paperHeight) / perUnit;
    bottom = bounded(bottom, paperWidth + paperHeight) / perUnit;
    ox = bounded(ox, 1e7) / perUnit;
    oy = bounded(oy, 1e7) / perUnit;
    box = {-left - ox, -bottom - oy, w - left - ox, h - bottom - oy};
    // What the sheet holds, when it fits on the paper, is kept on it.
    if (hasExtents && usable(extents) && extents.maxX - extents.minX <= w && extents.maxY - extents.minY <= h) {
        double dx = 0, dy = 0;
        if (extents.minX < box.minX) dx = extents.minX - box.minX;
        if (extents.maxX > box.maxX) dx = extents.maxX - box.maxX;
        if (extents.minY < box.minY) dy = extents.minY - box.minY;
        if (extents.maxY > box.maxY) dy = extents.maxY - box.maxY;
        box = {box.minX + dx, box.minY + dy, box.maxX + dx, box.maxY + dy};
    }
    return true;
}

double Layout::PlotScale() const {
    const double s = scaleNumerator / scaleDenominator;
    return s > 0 && Finite(s) && s < 1e9 && s > 1e-9 ? s : 1.0;
}

std::wstring LayoutName(const std::u32string& decoded) {
    std::wstring name;
    for (char32_t c : decoded) name.push_back(wchar_t(c));
    while (!name.empty() && name.back() == 0) name.pop_back();
    return name;
}

int32_t FindLayout(const std::vector<Layout>& layouts, const std::wstring& name) {
    // Case is folded without the process's locale: ASCII, Latin-1, Greek and
    // Cyrillic capitals.
    auto lower = [](std::wstring s) {
        for (wchar_t& c : s) {
            const uint32_t u = uint32_t(c);
            if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) || (u >= 0x391 && u <= 0x3AB) ||
                (u >= 0x410 && u <= 0x42F))
                c = wchar_t(u + 0x20);
            else if (u >= 0x400 && u <= 0x40F)
                c = wchar_t(u + 0x50);
        }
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

void DropOverallViewport(std::vector<EntityPtr>& entities) {
    bool first = true;
    auto overall = [&](const EntityPtr& e) {
        if (!e || e->type != TypeCode::Viewport) return false;
        const int32_t id = static_cast<const mmViewport&>(*e).id;
        const bool drop = id == 1 || (first && id == 0);
        first = false;
        return drop;
    };
    entities.erase(std::remove_if(entities.begin(), entities.end(), overall), entities.end());
}

void CountViewports(Layout& layout) {
    layout.viewports = layout.tiltedViewports = 0;
    for (const EntityPtr& e : layout.entities) {
        if (!e || e->type != TypeCode::Viewport) continue;
        const mmViewport& v = static_cast<const mmViewport&>(*e);
        if (!v.showsModel) continue;
        ++layout.viewports;
        if (!v.view.plan) ++layout.tiltedViewports;
    }
}

