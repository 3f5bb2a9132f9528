/*
 * Draws a picture as a parallelogram spanned by two edge vectors from one corner, optionally cut
 * to a clip polygon, then strokes the frame held in the vertices. The box follows the frame, and
 * also takes in the picture's corners when the picture shows outside its clip or there is no
 * frame.
 */
#include "entities/mmImage.h"

#include "entities/DrawPass.h"
#include "entities/mmPolyline.h"
#include "render/Canvas.h"

void mmImage::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    const bool drawn = picture && pictureShown && picture->width && picture->height;
    if (drawn) {
        auto at = [&](double x, double y) { return CanvasPoint{float(x - originX), float(y - originY)}; };
        CanvasImage image;
        image.picture = {picture->rgba.data(), picture->width, picture->height};
        image.topLeft = at(corner.x, corner.y);
        image.topRight = at(corner.x + across.x, corner.y + across.y);
        image.bottomLeft = at(corner.x + down.x, corner.y + down.y);
        DrawPass::ShapeBuffer& b = pass.shape;
        b.Clear();
        // Declared outside the if because image.clips holds its address until DrawImage runs.
        PictureClip cut;
        // Fewer than three points enclose no area, so the picture is then drawn unclipped.
        if (clip.size() >= 3) {
            for (const Vertex2& v : clip) b.points.push_back(at(v.x, v.y));
            b.Close();
            cut = {b.points.data(), b.ends.data(), b.ends.size(), clipOutside};
            image.clips = &cut;
            image.clipCount = 1;
        }
        canvas.DrawImage(image);
    }
    // Without its picture the frame shows where the image is.
    if ((frameShown || !picture) && vertices.size() >= 2) DrawVertexChain(*this, canvas, pass, scale, originX, originY);
}

void mmImage::UpdateExtents() {
    GenericUpdateExtents();
    // Shown outside its boundary, the picture reaches its corners.
    if (clipOutside || vertices.empty()) {
        const Vertex2 corners[4] = {corner, {corner.x + across.x, corner.y + across.y},
                                    {corner.x + down.x, corner.y + down.y},
                                    {corner.x + across.x + down.x, corner.y + across.y + down.y}};
        // With no vertices the box is seeded from a corner, so that Grow extends a real point.
        if (vertices.empty()) extents = Extents{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
        for (const Vertex2& c : corners) Grow(extents, Extents{c.x, c.y, c.x, c.y});
    }
}
