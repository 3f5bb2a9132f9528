#include "cli/Convert.h"

#include "cli/ExitCode.h"
#include "cli/ImageFile.h"
#include "cli/LayoutChoice.h"
#include "drawing/DrawingDatabase.h"
#include "drawing/DrawingUnits.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlock.h"
#include "entities/mmViewport.h"
#include "platform/OffscreenContext.h"
#include "platform/PathText.h"
#include "plugin/ConversionDriver.h"
#include "plugin/InputKind.h"
#include "plugin/ReadFailure.h"
#include "view/ExternalReferences.h"
#include "view/LayoutView.h"
#include "view/Renderer.h"
#include "view/VectorFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

std::string Lower(const std::string& s) {
    std::string t = s;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return t;
}

// Layer names as 8-bit text, lower case (layer names ignore case).
std::string LayerKey(const std::wstring& w) {
    // A character above 255 becomes '?', so the key has one byte for each wide character of the
    // name.
    std::string s;
    for (wchar_t c : w) s += c < 256 ? char(std::tolower(int(c) & 0xFF)) : '?';
    return s;
}

// The key must already be in lower case; only the names from the options are lowered here.
bool Listed(const std::vector<std::string>& names, const std::string& key) {
    for (const std::string& n : names)
        if (Lower(n) == key) return true;
    return false;
}

// Hides what --layers and --hide-layers leave out: entities of the model
// and of blocks (those on layer "0" in a block follow their reference).
void ChooseLayers(DrawingDatabase& db, const RenderSettings& s) {
    if (s.layers.empty() && s.hideLayers.empty()) return;
    auto hidden = [&](int32_t layer) {
        const LayerRecord* r = db.LayerByNumber(layer);
        const std::string key = r ? LayerKey(r->name) : "0";
        if (!s.layers.empty() && !Listed(s.layers, key)) return true;
        return Listed(s.hideLayers, key);
    };
    for (const EntityPtr& e : db.entities)
        if (e && hidden(e->layer)) e->visible = 0;
    // On a sheet a hidden layer hides its entities; a viewport keeps its
    // view and loses its outline.
    for (Layout& layout : db.layouts)
        for (const EntityPtr& e : layout.entities) {
            if (!e || !hidden(e->layer)) continue;
            if (e->type == TypeCode::Viewport) static_cast<mmViewport&>(*e).outlineShown = false;
            else e->visible = 0;
        }
    for (auto& [number, block] : db.blocks) {
        if (!block) continue;
        for (const EntityPtr& e : block->entities) {
            if (!e) continue;
            const LayerRecord* r = db.LayerByNumber(e->layer);
            if (r && LayerKey(r->name) != "0" && hidden(e->layer)) e->visible = 0;
        }
    }
}

// Viewports don't count, so a drawing that holds nothing else visible is reported as having
// nothing to draw.
bool SomethingToDraw(const DrawingDatabase& db) {
    for (const EntityPtr& e : db.entities)
        if (e && e->visible && e->type != TypeCode::Viewport) return true;
    return false;
}

ConvertResult Fail(int code, std::string message) {
    ConvertResult r;
    r.code = code;
    r.message = std::move(message);
    return r;
}

// What the file system and the first bytes say; false with the failure.
bool CheckInput(const InputKind& kind, ConvertResult& result) {
    const ReadFailure f = InputFailure(kind, false);
    if (!f) return true;
    result = Fail(ExitCodeOf(f), f.Text());
    return false;
}

void SetBackground(DrawingDatabase& db, const RenderSettings& s) {
    if (!s.hasBackground) return;
    db.backgroundRed = s.background.r / 255.0f;
    db.backgroundGreen = s.background.g / 255.0f;
    db.backgroundBlue = s.background.b / 255.0f;
    // Entities keep their contrast against the background's lightness.
    db.backgroundValue = (0.299 * s.background.r + 0.587 * s.background.g + 0.114 * s.background.b) / 255.0;
}

// Reads the drawing; false with the failure: release not read (7) only for
// a release the reader does not know, a damaged file of a known one 8.
bool ReadInput(DrawingDatabase& db, const std::string& input, const InputKind& kind, ConvertResult& result) {
    const bool dwg = kind.kind == InputKind::Dwg;
    std::wstring wide;
    PathToWide(input, wide);
    char message[kMessageCapacity] = {0};
    std::string damage;
    if (dwg ? ReadDwgFile(db, wide, message, sizeof message, &damage) : ReadDxfFile(db, wide)) {
        ResolveExternalReferences(db, wide);
        return true;
    }
    if (db.Cancelled()) {
        result = Fail(kExitCancelled, "cancelled");
        return false;
    }
    const ReadFailure f = ReaderFailure(kind, damage);
    result = Fail(ExitCodeOf(f), f.Text());
    return false;
}

// The image's size: the settings', the thumbnail box, or from the units.
bool ImageSize(DrawingDatabase& db, const RenderSettings& s, int& width, int& height, bool& keepRatio,
               ConvertResult& result) {
    width = s.width;
    height = s.height;
    keepRatio = s.keepRatio;
    if (s.fitBox > 0) {
        width = height = s.fitBox;
        keepRatio = true;
    } else if (s.dpi > 0 && (s.scaleDenominator > 0 || (s.width == 0 && s.height == 0))) {
        // A sheet is sized from its paper, at 1:1.
        const bool sheet = db.shownLayout >= 0;
        const double mm = sheet ? db.layouts[size_t(db.shownLayout)].MillimetresPerUnit() *
                                      db.layouts[size_t(db.shownLayout)].PlotScale()
                                : MillimetresPerUnit(db.insUnits);
        const Extents frame = MeasureDrawing(db);
        const double denominator = s.scaleDenominator > 0 && !sheet ? s.scaleDenominator : 1;
        const double pixels = (frame.maxX - frame.minX) * mm / denominator / 25.4 * s.dpi;
        if (!(pixels >= 1 && pixels <= double(1 << 30))) {
            result = Fail(kExitNoImage, "--dpi and --scale give an image of " +
                                            std::to_string(std::llround(std::min(pixels, 1e12))) +
                                            " pixels across; choose another scale");
            return false;
        }
        width = int(std::lround(pixels));
        height = 0;
        keepRatio = false;
    }
    return true;
}

// Writes through `write` to the target; false with the failure (11).
bool WriteTarget(const OutputTarget& target, TemporaryFiles& files,
                 const std::function<bool(std::FILE*, std::string&)>& write, ConvertResult& result) {
    std::string error;
    auto counted = [&](std::FILE* out, std::string& e) {
        const long start = std::ftell(out);
        if (!write(out, e)) return false;
        const long end = std::ftell(out);
        if (end > start && start >= 0) result.bytes = uint64_t(end - start);
        return true;
    };
    bool ok;
    if (target.toStdout) {
        ok = counted(target.stream, error) && std::fflush(target.stream) == 0;
        if (!ok && error.empty()) error = std::strerror(errno);
    } else {
        ok = files.WriteFile(target.path, counted, error);
    }
    if (!ok) {
        const bool noFont = result.noFont;
        result = Fail(kExitWrite, (target.toStdout ? std::string("standard output") : target.path) + ": " + error);
        result.noFont = noFont;
    }
    return ok;
}

// Writes a vector file through `write` to the target. No page, or too many
// shapes, leaves the file not made (10) rather than not written; a drawing
// cancelled meanwhile is cancelled whatever was written.
ConvertResult WriteVectorTarget(const OutputTarget& target, TemporaryFiles& files, const DrawingDatabase& db,
                                ConvertResult& result,
                                const std::function<VectorResult(std::FILE*, std::string&)>& write) {
    bool notMade = false;
    WriteTarget(target, files, [&](std::FILE* out, std::string& error) {
        const VectorResult written = write(out, error);
        notMade = written == VectorResult::NoPage || written == VectorResult::TooManyShapes;
        return written == VectorResult::Written;
    }, result);
    if (notMade) result.code = kExitNoImage;
    if (db.Cancelled()) result = Fail(kExitCancelled, "cancelled");
    return result;
}

ConvertResult DrawOne(DrawingDatabase& db, const OutputTarget& target, const RenderSettings& s, TemporaryFiles& files,
                      bool dwg, bool noFont);
ConvertResult DrawPages(DrawingDatabase& db, const std::vector<int32_t>& chosen, const OutputTarget& target,
                        const RenderSettings& s, TemporaryFiles& files, bool noFont);

VectorOptions VectorOptionsOf(const RenderSettings& s) {
    VectorOptions options;
    options.width = s.width;
    options.height = s.height;
    options.keepRatio = s.keepRatio;
    options.page = s.page;
    options.landscape = s.landscape;
    options.transparent = s.transparent;
    if (s.scaleDenominator > 0) options.scale = s.scaleDenominator;
    return options;
}

// Widths are ten pixels a millimetre of lineweight as read. On a sheet drawn
// `width` pixels wide its paper's millimetres set the factor; with --dpi,
// dpi / 25.4 pixels a millimetre; otherwise it stays 1.
void PlotLineWeights(DrawingDatabase& db, const RenderSettings& s, int width) {
    db.lineWeightScale = 1;
    if (db.shownLayout >= 0 && width > 0) {
        const Layout& layout = db.layouts[size_t(db.shownLayout)];
        const Extents frame = db.hasSheetFrame ? db.sheetFrame : MeasureDrawing(db);
        const double mm = (frame.maxX - frame.minX) * layout.MillimetresPerUnit() * layout.PlotScale();
        if (mm > 0 && std::isfinite(mm)) db.lineWeightScale = double(width) / mm / 10.0;
    } else if (s.dpi > 0) {
        db.lineWeightScale = s.dpi / 25.4 / 10.0;
    }
}

// The colour policy of --colors: monochrome plots black on white, gray
// plots the background's gray too.
void SetColors(DrawingDatabase& db, const RenderSettings& s) {
    db.colors = s.colors == "mono" ? ColorPolicy::Mono : s.colors == "gray" ? ColorPolicy::Gray : ColorPolicy::AsIs;
    if (db.colors == ColorPolicy::Mono) {
        db.backgroundRed = db.backgroundGreen = db.backgroundBlue = 1;
        db.backgroundValue = 1;
    } else if (db.colors == ColorPolicy::Gray) {
        PlottedColor(ColorPolicy::Gray, db.backgroundRed, db.backgroundGreen, db.backgroundBlue);
    }
}

ConvertResult Failed(ConvertResult& result, bool noFont) {
    result.noFont = noFont;
    return result;
}

// One PDF page per layout chosen, in their order: a sheet's page is its
// paper (one point to a point of paper), model space's as the options say;
// a layout with nothing to draw gets no page.
ConvertResult DrawPages(DrawingDatabase& db, const std::vector<int32_t>& chosen, const OutputTarget& target,
                        const RenderSettings& s, TemporaryFiles& files, bool noFont) {
    ConvertResult result;
    result.noFont = noFont;
    return WriteVectorTarget(target, files, db, result, [&](std::FILE* out, std::string& error) {
        return WritePdfPages(db, out, chosen.size(), [&](size_t i, VectorOptions& o) {
            const int32_t index = chosen[i];
            if (index >= 0) ShowLayout(db, index);
            else ShowModelSpace(db);
            const bool sheet = db.shownLayout >= 0;
            if (!(sheet && db.hasSheetFrame) && !SomethingToDraw(db)) return false;
            db.lineWeightsShown = s.lineWeights.empty() ? (sheet || db.lineWeightDisplay) : s.lineWeights == "on";
            o = VectorOptionsOf(s);
            if (sheet && s.page == PageSize::None) {
                const Layout& layout = db.layouts[size_t(index)];
                const Extents frame = MeasureDrawing(db);
                const double mm = (frame.maxX - frame.minX) * layout.MillimetresPerUnit() * layout.PlotScale();
                const double points = mm * 72.0 / 25.4;
                if (points >= 1 && points < 1e6) {
                    o.width = int(std::lround(points));
                    o.height = 0;
                    o.keepRatio = false;
                    o.scale = 0;
                }
            }
            PlotLineWeights(db, s, o.width);
            return true;
        }, error);
    });
}

}  // namespace

// Settings left at zero or false are omitted: a width of 800 on black gives "w=800;blackbg=1;",
// and default settings give an empty string.
std::string OptionString(const RenderSettings& s) {
    std::string o;
    if (s.width) o += "w=" + std::to_string(s.width) + ";";
    if (s.height) o += "h=" + std::to_string(s.height) + ";";
    if (s.keepRatio) o += "prop=1;";
    if (s.black) o += "blackbg=1;";
    return o;
}

ConvertResult ConvertOne(const std::string& input, const OutputTarget& target, const RenderSettings& s,
                         TemporaryFiles& files) {
    ConvertResult result;
    const InputKind kind = InspectInput(input);
    if (!CheckInput(kind, result)) return result;
    const bool dwg = kind.kind == InputKind::Dwg;

    DrawingDatabase db;
    db.fonts = s.fonts;
    db.ResetDrawing(dwg, s.black);
    db.fromMemory = s.fromMemory;
    db.cancel = s.cancel;
    const bool noFont = !db.glyphs.FontFound();
    result.noFont = noFont;
    SetBackground(db, s);
    if (!ReadInput(db, input, kind, result)) return Failed(result, noFont);
    result.fontNotes = db.faces.Notes();
    for (std::string& note : ExternalReferenceNotes(db)) result.fontNotes.push_back(input + ": " + note);
    ChooseLayers(db, s);
    SetColors(db, s);
    std::vector<int32_t> chosen;
    std::string layoutMessage;
    if (!ChooseLayouts(db, s.layout, chosen, layoutMessage)) {
        result = Fail(kExitUsage, layoutMessage);
        return Failed(result, noFont);
    }
    // The notes of the read go with the outcome of the drawing.
    auto withNotes = [&](ConvertResult drawn) {
        drawn.fontNotes = result.fontNotes;
        return drawn;
    };
    if (chosen.empty()) return withNotes(DrawOne(db, target, s, files, dwg, noFont));
    if (chosen.size() > 1 && target.format == OutputFormat::Pdf)
        return withNotes(DrawPages(db, chosen, target, s, files, noFont));
    if (chosen.size() > 1 && target.toStdout) {
        result = Fail(kExitUsage, "several layouts cannot go to one output stream");
        return Failed(result, noFont);
    }
    for (int32_t index : chosen) {
        if (index >= 0) ShowLayout(db, index);
        else ShowModelSpace(db);
        const std::wstring name = index < 0 ? std::wstring(L"Model") : db.layouts[size_t(index)].name;
        OutputTarget one = target;
        if (chosen.size() > 1) one.path = LayoutOutputPath(target.path, name);
        ConvertResult drawn = DrawOne(db, one, s, files, dwg, noFont);
        if (drawn.code == kExitOk) {
            result.bytes += drawn.bytes;
            continue;
        }
        // With every layout, an empty one (the model tab or a sheet without
        // paper) gets no file and does not stop the others.
        if (drawn.code == kExitNothingToDraw && chosen.size() > 1) continue;
        if (chosen.size() > 1) drawn.message = "layout " + LayoutNameText(name) + ": " + drawn.message;
        return drawn;
    }
    return result;
}

namespace {

// Draws what the drawing shows (model space or a layout) into the target.
ConvertResult DrawOne(DrawingDatabase& db, const OutputTarget& target, const RenderSettings& s, TemporaryFiles& files,
                      bool dwg, bool noFont) {
    ConvertResult result;
    result.noFont = noFont;
    const bool sheet = db.shownLayout >= 0;
    if (!(sheet && db.hasSheetFrame) && !SomethingToDraw(db)) {
        result = Fail(kExitNothingToDraw, s.layers.empty() && s.hideLayers.empty()
                                              ? "nothing to draw: the drawing has no visible entities"
                                              : "nothing to draw on the layers chosen");
        return Failed(result, noFont);
    }
    // Lineweights: as the drawing says for model space ($LWDISPLAY), shown
    // on sheets, unless --lineweights says.
    db.lineWeightsShown = s.lineWeights.empty() ? (sheet || db.lineWeightDisplay) : s.lineWeights == "on";

    if (IsVectorFormat(target.format)) {
        PlotLineWeights(db, s, s.width);
        const VectorOptions options = VectorOptionsOf(s);
        const VectorFormat format = target.format == OutputFormat::Svg ? VectorFormat::Svg : VectorFormat::Pdf;
        return WriteVectorTarget(target, files, db, result, [&](std::FILE* out, std::string& error) {
            return WriteVector(db, out, format, options, error);
        });
    }

    int width = 0, height = 0;
    bool keepRatio = false;
    if (!ImageSize(db, s, width, height, keepRatio, result)) return Failed(result, noFont);
    PlotLineWeights(db, s, width);
    if (sheet) {
        // A sheet's lineweights keep their size on its paper: the factor
        // follows the width of the image its paper gets.
        Extents frame;
        int w = 0, h = 0;
        if (FrameDrawing(db, width, height, keepRatio, frame, w, h)) PlotLineWeights(db, s, w);
    }
    std::unique_ptr<Bitmap> image = RenderDrawing(db, width, height, keepRatio);
    result.drawnInPart = !db.cutShort.empty();
    if (db.Cancelled()) {
        result = Fail(kExitCancelled, "cancelled");
        return Failed(result, noFont);
    }
    if (!image) {
        std::string message = dwg ? "Error generating image from DWG file!" : "Error generating image from DXF file!";
        // Why no context could be made, when the platform knows.
        if (*OffscreenContext::LastError()) message = message + " " + OffscreenContext::LastError();
        result = Fail(kExitNoImage, message);
        return Failed(result, noFont);
    }
    const Rgb key = s.hasBackground ? s.background : s.black ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    ImageWriteOptions options;
    options.transparent = s.transparent ? &key : nullptr;
    options.dpi = s.dpi;
    options.quality = s.quality;
    WriteTarget(target, files, [&](std::FILE* out, std::string& error) {
        return WriteImage(out, *image, target.format, options, error);
    }, result);
    return result;
}

}  // namespace
