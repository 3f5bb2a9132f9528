// A viewport of paper space: its outline, and model space seen through it.
//
// The outline is the rectangle on paper (the vertices, closed back to the
// first), drawn in the viewport's colour like any entity unless its layer
// hides it. When the draw pass carries model space (a layout being drawn),
// a viewport that shows a view draws model space through it first: moved,
// turned and scaled onto the paper (the view's centre at the viewport's
// centre, its height filling the viewport's), cut to the outline or to the
// outline of the entity that clips it, without the layers frozen in it.
// Each model-space entity counts against the pass's work budget.
#pragma once

#include "entities/mmObject.h"

#include <cstdint>
#include <vector>

struct ViewportView {
    // The view: its centre in display coordinates, its height in drawing
    // units, the target and the twist (degrees counterclockwise) of the view.
    double centerX = 0, centerY = 0;
    double height = 0;
    double targetX = 0, targetY = 0;
    double twist = 0;
    // The view looks along the z axis; otherwise its plan is drawn.
    bool plan = true;
    // Layer numbers frozen in this viewport, ascending.
    std::vector<int32_t> frozenLayers;
    // A paper-space entity whose outline clips the view (null: the rectangle).
    EntityPtr clip;
};

class mmViewport : public mmObject {
public:
    mmViewport() { type = TypeCode::Viewport; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }

    // The rectangle on paper: centre and size (the four corners as vertices,
    // counterclockwise from the lower left).
    void SetRectangle(double cx, double cy, double width, double height);
    // Whether model space shows through it.
    bool ShowsModel() const { return showsModel; }
    // Pixels per drawing unit of model space at `scale` pixels per paper
    // unit; 0 when the view has no usable height.
    double ViewScale() const;

    double centerX = 0, centerY = 0, width = 0, height = 0;
    // On and not the overall paper-space viewport.
    bool showsModel = false;
    // The viewport's number in its layout as the file gives it (1: the
    // overall paper-space viewport; 0: not given).
    int32_t id = 0;
    // The outline is drawn (its layer shows it and no entity clips it).
    bool outlineShown = true;
    ViewportView view;

private:
    void DrawModel(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const;
};
