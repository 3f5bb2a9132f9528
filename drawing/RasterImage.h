// Raster images as both readers give them: the IMAGE entity's fields make an
// mmImage (its frame and placement); once the file is read, each image
// gets the picture its IMAGEDEF names, found beside the drawing
// (drawing/ReferencedFile.h), read (platform/PictureFile.h) and adjusted as
// the entity asks: brightness, contrast, fade and transparency.
#pragma once

#include "entities/ImageBoundary.h"
#include "entities/mmImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DrawingDatabase;

struct RasterImageFields {
    // The outer corner of the bottom left pixel, one pixel along the rows
    // and up the columns, the size in pixels (as a wipeout's).
    ImagePlacement placement;
    // Display flags: 1 show the picture, 2 also when not aligned with the
    // screen, 4 use the clip boundary, 8 transparency on.
    uint16_t display = 1;
    bool clipping = false;     // the clip boundary is on
    bool clipOutside = false;  // it keeps the outside (inverted clip)
    int32_t clipType = 1;      // 1 rectangle (two corners), 2 polygon
    std::vector<Vertex2> clip;  // in pixels from the top left, pixel centres at whole numbers
    int32_t brightness = 50, contrast = 50, fade = 0;  // 0..100
};

// An IMAGEDEF: the path of the picture file as stored (UTF-8).
struct RasterImageDef {
    std::string path;
};

// Builds the image's entity with the common properties of `properties`;
// null when its placement is not finite or has no area.
std::shared_ptr<mmImage> MakeRasterImage(const RasterImageFields& fields, const mmObject& properties);

// An image waiting for its picture: its definition's key, and how its
// picture is adjusted.
struct PendingRasterImage {
    std::shared_ptr<mmImage> image;
    std::string def;
    uint16_t display = 1;
    int32_t brightness = 50, contrast = 50, fade = 0;
};

// What the pictures of one drawing may cost: the rows of all the files read,
// in pixels.
constexpr uint64_t kPictureWork = uint64_t(1) << 30;

// Gives every pending image its picture (images sharing a definition and
// its adjustments share one) and its frame's display (`frame`: IMAGEFRAME,
// 0 hidden, else shown). `drawingPath`: where the drawing was read from
// (empty: from memory). A picture that is not found or not read leaves the
// image's frame and a note.
void LoadRasterImages(DrawingDatabase& db, const std::vector<PendingRasterImage>& pending,
                      const std::unordered_map<std::string, RasterImageDef>& defs, int32_t frame,
                      const std::wstring& drawingPath);
