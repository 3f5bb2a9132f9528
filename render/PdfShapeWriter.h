// Writes shapes as a one-page PDF file of its own making: the page's
// content stream is spelled here (numbers formatted without printf) and
// deflated as it grows, so that writing stays cheap per point and the page
// is never held whole in memory.
//
// The page is laid out as CairoShapeWriter lays it (the same points, eighths
// of a point, thinned by PolylineThinner, consecutive strokes of one pen and
// union fills of one colour in one path, butt caps and round joins, lines
// at least a point wide), so that the PDF shows what the SVG shows.
#pragma once

#include "render/PolylineThinner.h"
#include "render/ShapeSink.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class PdfShapeWriter final : public ShapeSink {
public:
    // The page is pageWidth x pageHeight points; the window width x height
    // pixels. The file must be open for writing in binary.
    PdfShapeWriter(FILE* file, double pageWidth, double pageHeight, int width, int height);
    ~PdfShapeWriter() override;

    // Paints the whole page.
    void Background(const ShapeColor& color);
    void Stroke(const StrokeShape& shape) override;
    void Fill(const FillShape& shape) override;
    void Dots(const DotShape& shape) override;
    void BeginClip(const ClipShape& area) override;
    void EndClip() override;
    // Writes the rest of the file; false when any write failed (or the
    // stream could not be deflated).
    bool Finish();

    // Content bytes deflated at a time.
    static constexpr size_t kChunk = 256 * 1024;

private:
    enum class Pending { None, Stroke, Union };
    struct Deflater;

    void Flush();
    void Begin(Pending kind, const ShapeColor& color, float width);
    void SetColor(const ShapeColor& color, bool stroke);
    void AddPolylines(const ShapePoint* points, const size_t* ends, size_t count, bool closed);
    void Number(double v, int decimals);
    void Op(const char* op);
    void Spill(bool last);  // deflates the content so far
    void Raw(const std::string& text);

    FILE* file_;
    double pageWidth_, pageHeight_;
    double dx_, dy_;  // page = (x + dx_, dy_ - y), then flipped by the content's matrix
    PolylineThinner thinner_;
    std::string content_;
    std::unique_ptr<Deflater> deflater_;
    uint64_t offset_ = 0;          // bytes written to the file
    uint64_t streamStart_ = 0, streamLength_ = 0;
    uint64_t objects_[8] = {};     // offsets of objects 1..
    bool failed_ = false, finished_ = false;
    Pending pending_ = Pending::None;
    ShapeColor pendingColor_{0, 0, 0};
    float pendingWidth_ = 0;
    // The graphics state as set in the content (colour valid when set).
    bool strokeSet_ = false, fillSet_ = false, widthSet_ = false;
    ShapeColor stroke_{0, 0, 0}, fill_{0, 0, 0};
    float width_ = 0;
    bool clipped_ = false;
};
