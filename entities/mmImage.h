// A raster image: a picture placed in the drawing as a parallelogram, cut to
// its clip boundary, with its frame (the boundary) drawn over it.
#pragma once

#include "entities/mmObject.h"
#include "platform/PictureFile.h"

#include <memory>
#include <vector>

class mmImage : public mmObject {
public:
    mmImage() { type = TypeCode::Image; }

    // The picture (when there is one and it is shown), then the frame when
    // it is shown or the picture was not read.
    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const override;
    void UpdateExtents() override;

    // The outer corner of the top left pixel, and the whole picture's edges
    // from it: along its rows and down its columns (drawing units).
    Vertex2 corner{0, 0}, across{0, 0}, down{0, 0};
    // The clip boundary in drawing units (empty: the whole picture shows);
    // `clipOutside`: the picture shows outside it.
    std::vector<Vertex2> clip;
    bool clipOutside = false;
    // The picture is shown (display flag 1), the frame is shown (IMAGEFRAME).
    bool pictureShown = true;
    bool frameShown = true;
    // The picture as drawn (adjusted for brightness, contrast, fade and
    // transparency); null when it was not found or not read.
    std::shared_ptr<const Picture> picture;
    // `vertices` hold the frame: the clip boundary, or the picture's
    // outline, closed.
};
