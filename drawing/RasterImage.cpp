#include "drawing/RasterImage.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/ReferencedFile.h"
#include "entities/ReaderText.h"
#include "render/DrawingColor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// A stored path's text (UTF-8) as a wide string (UTF-16 where wchar_t has 16 bits).
std::wstring WideFromUtf8(const std::string& text) {
    const std::u32string points = Utf8ToCodePoints(text);
    std::wstring w;
    w.reserve(points.size());
    for (char32_t c : points) {
        if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
            c -= 0x10000;
            w.push_back(wchar_t(0xD800 + (c >> 10)));
            w.push_back(wchar_t(0xDC00 + (c & 0x3FF)));
        } else {
            w.push_back(wchar_t(c));
        }
    }
    return w;
}

bool Finite(const Vertex2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

uint8_t Clamp255(double v) { return uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : std::lround(v)); }

// The picture as the image shows it. Contrast stretches each channel about
// its middle (0: all grey, 50: as it is, 100: twice as steep), brightness
// then moves it (0: black, 50: as it is, 100: white), fade blends it into
// the background (100: the background alone). A bitonal picture's dark
// pixels take the entity's colour and its light ones the background's.
// With transparency off every pixel is laid opaque over the background;
// with it on a bitonal picture's light pixels are left out and the alpha of
// the others is kept.
void Adjust(Picture& picture, const PendingRasterImage& p, const DrawColor& ink, const DrawingDatabase& db) {
    const bool transparent = (p.display & 8) != 0;
    const double k = std::clamp(p.contrast, 0, 100) / 50.0;
    const double shift = (std::clamp(p.brightness, 0, 100) - 50) * 255.0 / 50.0;
    const double fade = std::clamp(p.fade, 0, 100) / 100.0;
    const double background[3] = {db.backgroundRed * 255.0, db.backgroundGreen * 255.0, db.backgroundBlue * 255.0};
    const double inkRgb[3] = {ink.r * 255.0, ink.g * 255.0, ink.b * 255.0};
    const bool neutral = p.contrast == 50 && p.brightness == 50 && p.fade == 0;
    uint8_t* px = picture.rgba.data();
    const size_t n = size_t(picture.width) * picture.height;
    for (size_t i = 0; i < n; ++i, px += 4) {
        double c[3] = {double(px[0]), double(px[1]), double(px[2])};
        double alpha = px[3] / 255.0;
        if (picture.bitonal) {
            const bool dark = 299 * px[0] + 587 * px[1] + 114 * px[2] < 128 * 1000;
            for (int j = 0; j < 3; ++j) c[j] = dark ? inkRgb[j] : background[j];
            if (!dark && transparent) alpha = 0;
        }
        if (!neutral)
            for (int j = 0; j < 3; ++j) {
                const double v = (c[j] - 127.5) * k + 127.5 + shift;
                c[j] = v * (1 - fade) + background[j] * fade;
            }
        if (!transparent) {
            for (int j = 0; j < 3; ++j) c[j] = c[j] * alpha + background[j] * (1 - alpha);
            alpha = 1;
        }
        for (int j = 0; j < 3; ++j) px[j] = Clamp255(c[j]);
        px[3] = Clamp255(alpha * 255);
    }
}

}  // namespace

std::shared_ptr<mmImage> MakeRasterImage(const RasterImageFields& f, const mmObject& properties) {
    const ImagePlacement& placement = f.placement;
    const Vertex2 &at = placement.insertion, &u = placement.u, &v = placement.v;
    const double width = placement.width, height = placement.height;
    if (!Finite(at) || !Finite(u) || !Finite(v) || !std::isfinite(width) || !std::isfinite(height) || !(width > 0) ||
        !(height > 0))
        return nullptr;
    auto e = std::make_shared<mmImage>();
    e->CopyCommonProperties(properties);
    e->corner = {at.x + v.x * height, at.y + v.y * height};
    e->across = {u.x * width, u.y * width};
    e->down = {-v.x * height, -v.y * height};
    if (!Finite(e->corner) || !Finite(e->across) || !Finite(e->down)) return nullptr;
    std::vector<Vertex2> boundary;
    if (f.clipping) boundary = ImageBoundary(placement, f.clip, f.clipType == 2);
    if (boundary.size() >= 3) {
        e->clip = boundary;
        e->clipOutside = f.clipOutside;
    } else {
        boundary = ImageBoundary(placement, {}, false);
    }
    if (boundary.size() < 3) return nullptr;
    e->pictureShown = (f.display & 1) != 0;
    e->vertices = std::move(boundary);
    e->vertices.push_back(e->vertices.front());
    e->UpdateExtents();
    return e;
}

void LoadRasterImages(DrawingDatabase& db, const std::vector<PendingRasterImage>& pending,
                      const std::unordered_map<std::string, RasterImageDef>& defs, int32_t frame,
                      const std::wstring& drawingPath) {
    PictureLimits limits;
    limits.work = kPictureWork;
    // The file of each image (empty: none to read), and how many images
    // take each file: its last one may adjust the picture read in place.
    std::vector<std::wstring> files(pending.size());
    std::map<std::wstring, size_t> uses;
    for (size_t i = 0; i < pending.size(); ++i) {
        const PendingRasterImage& p = pending[i];
        if (!p.image) continue;
        mmImage& image = *p.image;
        image.frameShown = frame != 0;
        // An image on a layer that is off or frozen shows nothing: its
        // picture is not read.
        if (!image.visible) continue;
        const auto def = defs.find(p.def);
        if (def == defs.end()) {
            db.notes.Note("IMAGE without its picture's definition: frame only");
            continue;
        }
        const ReferencedFile found = FindReferencedFile(WideFromUtf8(def->second.path), drawingPath);
        if (found.wide.empty()) {
            db.notes.Note(found.notAFile ? "IMAGE picture path is not a regular file: frame only"
                                         : "IMAGE picture file not found: frame only");
            continue;
        }
        files[i] = found.wide;
        ++uses[found.wide];
    }
    // The pictures read, by file, and as adjusted for each image.
    std::map<std::wstring, std::shared_ptr<Picture>> read;
    std::map<std::wstring, PictureRead> failed;
    using Key = std::tuple<std::wstring, uint16_t, int32_t, int32_t, int32_t, uint32_t>;
    std::map<Key, std::shared_ptr<const Picture>> adjusted;
    for (size_t i = 0; i < pending.size(); ++i) {
        const std::wstring& file = files[i];
        if (file.empty()) continue;
        const PendingRasterImage& p = pending[i];
        mmImage& image = *p.image;
        const bool last = --uses[file] == 0;
        auto known = read.find(file);
        if (known == read.end()) {
            auto fail = failed.find(file);
            PictureRead result = fail != failed.end() ? fail->second : PictureRead::Read;
            if (fail == failed.end()) {
                auto picture = std::make_shared<Picture>();
                result = ReadPictureFile(file, limits, *picture);
                if (result == PictureRead::Read)
                    known = read.emplace(file, std::move(picture)).first;
                else
                    failed.emplace(file, result);
            }
            if (result != PictureRead::Read) {
                db.notes.Note(std::string("IMAGE ") + PictureReadText(result) + ": frame only");
                continue;
            }
        }
        const DrawColor ink = EntityDrawColor(image.rgb, db.backgroundValue);
        const uint32_t inkWord = uint32_t(Clamp255(ink.r * 255)) << 16 | uint32_t(Clamp255(ink.g * 255)) << 8 |
                                 Clamp255(ink.b * 255);
        const Key key{file, uint16_t(p.display & 8), p.brightness, p.contrast, p.fade,
                      known->second->bitonal ? inkWord : 0};
        auto& shown = adjusted[key];
        if (!shown) {
            // The file's last image adjusts the picture itself; the others a copy.
            std::shared_ptr<Picture> own = last ? std::move(known->second) : std::make_shared<Picture>(*known->second);
            if (last) read.erase(known);
            Adjust(*own, p, ink, db);
            shown = std::move(own);
        }
        image.picture = shown;
    }
}
