// A layout of the drawing: a sheet of paper space with its entities and
// viewports, or the model tab. The readers fill one per layout the file
// holds, in tab order; the renderer draws one of them in place of model space
// when asked to (ShowLayout, view/LayoutView.h).
#pragma once

#include "entities/mmObject.h"

#include <cstdint>
#include <string>
#include <vector>

struct Layout {
    std::wstring name;
    int32_t tabOrder = 0;
    // The model tab: its entities are the drawing's model space.
    bool model = false;
    // The paper as plotted: size in millimetres before the plot rotation
    // (0: none given), the margins of the printable area, the rotation in
    // quarter turns counterclockwise, whether paper-space units are inches
    // (else millimetres), the plot origin and the plot scale (paper units
    // per drawing unit: numerator / denominator).
    double paperWidth = 0, paperHeight = 0;
    double marginLeft = 0, marginBottom = 0, marginRight = 0, marginTop = 0;
    int32_t rotation = 0;
    bool inches = false;
    double originX = 0, originY = 0;
    double scaleNumerator = 1, scaleDenominator = 1;
    // The layout's limits in paper-space units, when it gives them.
    bool hasLimits = false;
    Extents limits;
    // The extents of its paper-space entities as the file gives them.
    bool hasExtents = false;
    Extents extents;
    // The paper-space entities, viewports included, in drawing order.
    std::vector<EntityPtr> entities;
    // Viewports that show model space (the overall paper-space one is not
    // counted), and those of them that look along anything but the z axis.
    int32_t viewports = 0;
    int32_t tiltedViewports = 0;
    // The reader found no block for the layout: it has no entities.
    bool blockMissing = false;

    // The sheet in paper-space units: the paper turned by its rotation, at
    // the limits when they have its size, else with the printable area's
    // lower left corner (less the plot origin) at the origin, moved to hold
    // the layout's extents when they fit on it; without a paper size the
    // limits when they hold the layout's extents. False otherwise.
    bool PaperBox(Extents& box) const;
    // Paper units per drawing unit of its entities (1 when the scale given
    // is not a positive finite ratio).
    double PlotScale() const;
    // Millimetres on paper per paper-space unit.
    double MillimetresPerUnit() const { return inches ? 25.4 : 1.0; }
};

// A layout's name from its decoded text, without the terminating zeros some
// writers store.
std::wstring LayoutName(const std::u32string& decoded);

// Layout names compare without case; the index of the layout of that name, or
// -1.
int32_t FindLayout(const std::vector<Layout>& layouts, const std::wstring& name);

// Leaves out the overall paper-space viewport of a layout's entities:
// numbered 1, or the first viewport when it has no number.
void DropOverallViewport(std::vector<EntityPtr>& entities);
// Counts the layout's viewports that show model space (Layout::viewports,
// tiltedViewports).
void CountViewports(Layout& layout);

// Sorts the layouts by tab order, the model tab first, keeping the file's
// order among equal orders.
void SortLayouts(std::vector<Layout>& layouts);
