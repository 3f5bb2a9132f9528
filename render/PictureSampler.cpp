/*
 * Resamples one placed picture onto the pixel grid of an image. Prepare first works out the box of
 * pixels to visit and the inverse of the picture's placement; when the picture is shrunk to half
 * or less, it also has Reduce build a block-averaged copy. SampleRows then walks the pixel centres
 * of the rows asked for, maps each back into the picture and copies the pixel found there, after
 * ClipRow has marked which columns the clips leave visible. Prepare must have returned true before
 * rows are sampled, and the placed image with its clips and pixels must stay alive meanwhile,
 * since pointers to them are kept.
 */
#include "render/PictureSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Finite(const ImagePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

uint8_t Luminance(const uint8_t* p) {
    // The weights add up to 1000 and the 500 rounds to nearest, so white gives (255000 + 500) /
    // 1000 = 255 and the result fits a byte.
    return uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
}

}  // namespace

bool PictureSampler::Prepare(const Canvas::PlacedImage& image, int width, int height) {
    image_ = &image;
    const CanvasPicture& picture = image.emitted.picture;
    gray_ = image.emitted.gray;
    if (!picture.rgba || picture.width == 0 || picture.height == 0 || width <= 0 || height <= 0) return false;
    const ImagePoint& tl = image.topLeft;
    const ImagePoint& tr = image.topRight;
    const ImagePoint& bl = image.bottomLeft;
    if (!Finite(tl) || !Finite(tr) || !Finite(bl)) return false;
    const ImagePoint br{tr.x + bl.x - tl.x, tr.y + bl.y - tl.y};
    double minX = std::min({tl.x, tr.x, bl.x, br.x}), maxX = std::max({tl.x, tr.x, bl.x, br.x});
    double minY = std::min({tl.y, tr.y, bl.y, br.y}), maxY = std::max({tl.y, tr.y, bl.y, br.y});
    for (size_t c = 0; c < image.clipCount; ++c) {
        const Canvas::PlacedClip& clip = image.clips[c];
        // A clip that hides its inside says nothing about how far the picture reaches, so it
        // leaves the box alone and acts only in ClipRow.
        if (clip.outside) continue;
        const size_t n = clip.count ? clip.ends[clip.count - 1] : 0;
        if (n == 0) return false;
        double cx0 = HUGE_VAL, cy0 = HUGE_VAL, cx1 = -HUGE_VAL, cy1 = -HUGE_VAL;
        for (size_t k = 0; k < n; ++k) {
            const ImagePoint& p = clip.points[k];
            if (!Finite(p)) continue;
            cx0 = std::min(cx0, p.x), cx1 = std::max(cx1, p.x);
            cy0 = std::min(cy0, p.y), cy1 = std::max(cy1, p.y);
        }
        minX = std::max(minX, cx0), maxX = std::min(maxX, cx1);
        minY = std::max(minY, cy0), maxY = std::min(maxY, cy1);
    }
    // Written as negated comparisons so that NaN bounds are refused too, along with the inverted
    // box left by a clip without finite points.
    if (!(minX < maxX) || !(minY < maxY)) return false;
    // Whole pixels touched by the box, both ends inclusive: x from 2.3 to 5.0 gives columns 2 to
    // 4.
    x0_ = int(std::max(0.0, std::floor(minX)));
    y0_ = int(std::max(0.0, std::floor(minY)));
    x1_ = int(std::min(double(width - 1), std::ceil(maxX) - 1));
    y1_ = int(std::min(double(height - 1), std::ceil(maxY) - 1));
    if (x0_ > x1_ || y0_ > y1_) return false;

    const double W = picture.width, H = picture.height;
    const double ax = (tr.x - tl.x) / W, ay = (tr.y - tl.y) / W;
    const double bx = (bl.x - tl.x) / H, by = (bl.y - tl.y) / H;
    // The image area one picture pixel covers, signed by orientation; zero means the corners lie
    // on a line and the placement has no inverse.
    const double det = ax * by - bx * ay;
    if (!std::isfinite(det) || det == 0) return false;
    // Picture pixels per image pixel along a side.
    const double across = std::sqrt(1.0 / std::fabs(det));
    // A 400 x 400 picture over 100 x 100 pixels has |det| = 1/16, so across is 4 and blocks are 4
    // x 4. The cap at the longer side keeps an extremely small picture from giving a factor beyond
    // the integer's range.
    f_ = across >= 2 ? uint32_t(std::min(across, double(std::max(picture.width, picture.height)))) : 1;
    ox_ = tl.x, oy_ = tl.y;
    // Dividing the inverse by f_ makes it land directly in pixels of the reduced copy.
    ia_ = by / det / f_, ib_ = -bx / det / f_;
    ic_ = -ay / det / f_, id_ = ax / det / f_;
    if (f_ > 1) {
        Reduce(picture);
    } else {
        pixels_ = picture.rgba;
        w_ = picture.width;
        h_ = picture.height;
    }
    inside_.assign(size_t(Columns()), 1);
    return true;
}

void PictureSampler::Reduce(const CanvasPicture& picture) {
    // Rounded up, so a width of 10 with f_ = 4 gives 3 blocks, the last only 2 pixels wide; counts
    // holds the true size of each block.
    w_ = (picture.width + f_ - 1) / f_;
    h_ = (picture.height + f_ - 1) / f_;
    reduced_.assign(size_t(w_) * h_ * 4, 0);
    // Sums of each block's colours weighted by their alpha, and of the alpha.
    std::vector<uint64_t> sums(size_t(w_) * 4);
    std::vector<uint32_t> counts(w_);
    for (uint32_t by = 0; by < h_; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        const uint32_t rowEnd = std::min(picture.height, (by + 1) * f_);
        for (uint32_t y = by * f_; y < rowEnd; ++y) {
            const uint8_t* row = picture.rgba + size_t(y) * picture.width * 4;
            for (uint32_t x = 0; x < picture.width; ++x) {
                const uint8_t* p = row + size_t(x) * 4;
                uint64_t* s = &sums[size_t(x / f_) * 4];
                // Weighting by alpha keeps the colour of transparent pixels out of the average:
                // one opaque red and one transparent green pixel give pure red with alpha (255 +
                // 1) / 2 = 128.
                s[0] += uint64_t(p[0]) * p[3];
                s[1] += uint64_t(p[1]) * p[3];
                s[2] += uint64_t(p[2]) * p[3];
                s[3] += p[3];
                ++counts[x / f_];
            }
        }
        uint8_t* out = reduced_.data() + size_t(by) * w_ * 4;
        for (uint32_t bx = 0; bx < w_; ++bx) {
            const uint64_t* s = &sums[size_t(bx) * 4];
            // A wholly transparent block keeps the zeros from assign, which also avoids dividing
            // by zero.
            if (s[3] == 0 || counts[bx] == 0) continue;
            for (int k = 0; k < 3; ++k) out[bx * 4 + k] = uint8_t((s[k] + s[3] / 2) / s[3]);
            out[bx * 4 + 3] = uint8_t((s[3] + counts[bx] / 2) / counts[bx]);
        }
    }
    pixels_ = reduced_.data();
}

// Even-odd scan of each clip along one row. A clip can only clear columns, so a pixel stays
// visible when every clip allows it.
void PictureSampler::ClipRow(double cy) {
    std::fill(inside_.begin(), inside_.end(), 1);
    for (size_t c = 0; c < image_->clipCount; ++c) {
        const Canvas::PlacedClip& clip = image_->clips[c];
        crossings_.clear();
        size_t from = 0;
        for (size_t l = 0; l < clip.count; ++l) {
            const size_t to = clip.ends[l];
            for (size_t k = from; k < to; ++k) {
                const ImagePoint& a = clip.points[k];
                const ImagePoint& b = clip.points[k + 1 < to ? k + 1 : from];
                // Counting an end on the row as below it makes a corner shared by two edges count
                // consistently, and skips level edges, which would divide by zero.
                if ((a.y <= cy) == (b.y <= cy)) continue;
                const double x = a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y);
                if (std::isfinite(x)) crossings_.push_back(x);
            }
            from = to;
        }
        std::sort(crossings_.begin(), crossings_.end());
        size_t next = 0;
        bool in = false;
        for (int col = 0; col < Columns(); ++col) {
            const double cx = x0_ + col + 0.5;
            // Each crossing left of the centre flips the state: with x0_ = 0, crossings at 2.2 and
            // 5.2 leave columns 2, 3 and 4 inside.
            while (next < crossings_.size() && crossings_[next] < cx) {
                in = !in;
                ++next;
            }
            if (in == clip.outside) inside_[size_t(col)] = 0;
        }
    }
}

// Here y is a row of the whole image, not an offset from Y0(), and `out` needs rows * Columns() *
// 4 bytes.
void PictureSampler::SampleRows(int y, int rows, uint8_t* out) {
    const int columns = Columns();
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = out + size_t(r) * size_t(columns) * 4;
        std::memset(row, 0, size_t(columns) * 4);
        const double cy = y + r + 0.5;
        if (image_->clipCount) ClipRow(cy);
        const double dy = cy - oy_;
        for (int col = 0; col < columns; ++col) {
            if (!inside_[size_t(col)]) continue;
            const double dx = x0_ + col + 0.5 - ox_;
            const double i = ia_ * dx + ib_ * dy, j = ic_ * dx + id_ * dy;
            // Tested before the casts to size_t, so that negative, too large or NaN positions
            // never become an index.
            if (!(i >= 0 && j >= 0 && i < w_ && j < h_)) continue;
            const uint8_t* p = pixels_ + (size_t(j) * w_ + size_t(i)) * 4;
            uint8_t* o = row + size_t(col) * 4;
            if (gray_) {
                o[0] = o[1] = o[2] = Luminance(p);
            } else {
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
            }
            o[3] = p[3];
        }
    }
}
