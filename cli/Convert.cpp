#include "cli/Convert.h"

#include "cli/DxfHeader.h"
#include "cli/ExitCode.h"
#include "cli/InputKind.h"
#include "drawing/DrawingDatabase.h"
#include "drawing/DrawingUnits.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlock.h"
#include "platform/PathText.h"
#include "plugin/ConversionDriver.h"
#include "view/Renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace {

std::string Lower(const std::string& s) {
    std::string t = s;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return t;
}

// Layer names as 8-bit text, lower case (layer names ignore case).
std::string LayerKey(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 256 ? char(std::tolower(int(c) & 0xFF)) : '?';
    return s;
}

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
    for (auto& [number, block] : db.blocks) {
        if (!block) continue;
        for (const EntityPtr& e : block->entities) {
            if (!e) continue;
            const LayerRecord* r = db.LayerByNumber(e->layer);
            if (r && LayerKey(r->name) != "0" && hidden(e->layer)) e->visible = 0;
        }
    }
}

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

}  // namespace

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(path.substr(dot));
}

std::string OptionString(const RenderSettings& s) {
    std::string o;
    if (s.width) o += "w=" + std::to_string(s.width) + ";";
    if (s.height) o += "h=" + std::to_string(s.height) + ";";
    if (s.keepRatio) o += "prop=1;";
    if (s.black) o += "blackbg=1;";
    return o;
}

ConvertResult ConvertOne(const std::string& input, const std::string& output, bool toStdout, ImageFormat format,
                         const RenderSettings& s, std::FILE* stdoutImage) {
    const InputKind kind = InspectInput(input);
    switch (kind.kind) {
    case InputKind::Missing: return Fail(kExitMissing, "no such file");
    case InputKind::Folder: return Fail(kExitFolder, "is a folder (give --recursive to convert the drawings in it)");
    case InputKind::Unreadable: return Fail(kExitUnreadable, "cannot be read: " + kind.reason);
    case InputKind::Other: return Fail(kExitNotDrawing, "not a DXF or DWG file: it looks like " + kind.looksLike);
    case InputKind::Dxf:
    case InputKind::Dwg: break;
    }
    const bool dwg = kind.kind == InputKind::Dwg;
    std::wstring wide;
    PathToWide(input, wide);

    ConvertResult result;
    DrawingDatabase db;
    db.ResetDrawing(dwg, s.black);
    result.noFont = !db.glyphs.FontFound();
    if (s.hasBackground) {
        db.backgroundRed = s.background.r / 255.0f;
        db.backgroundGreen = s.background.g / 255.0f;
        db.backgroundBlue = s.background.b / 255.0f;
        // Entities keep their contrast against the background's lightness.
        db.backgroundValue = (0.299 * s.background.r + 0.587 * s.background.g + 0.114 * s.background.b) / 255.0;
    }

    char message[kMessageCapacity] = {0};
    const bool read = dwg ? ReadDwgFile(db, wide, message, sizeof message) : ReadDxfFile(db, wide);
    if (!read) {
        if (!message[0]) std::snprintf(message, sizeof message, "%s", dwg ? "Error reading DWG file!" : "Error reading DXF file!");
        const int code = dwg && !kind.releaseRead ? kExitRelease : kExitBadDrawing;
        std::string text = message;
        if (code == kExitRelease && !kind.release.empty() && text.find(kind.release) == std::string::npos)
            text += " (release " + kind.release + ")";
        result.code = code;
        result.message = text;
        return result;
    }
    ChooseLayers(db, s);
    if (!SomethingToDraw(db)) {
        result.code = kExitNothingToDraw;
        result.message = s.layers.empty() && s.hideLayers.empty() ? "nothing to draw: the drawing has no visible entities"
                                                                   : "nothing to draw on the layers chosen";
        return result;
    }

    int width = s.width, height = s.height;
    bool keepRatio = s.keepRatio;
    if (s.fitBox > 0) {
        width = height = s.fitBox;
        keepRatio = true;
    } else if (s.dpi > 0) {
        const double mm = MillimetresPerUnit(db.insUnits);
        const Extents frame = MeasureDrawing(db);
        const double denominator = s.scaleDenominator > 0 ? s.scaleDenominator : 1;
        const double pixels = (frame.maxX - frame.minX) * mm / denominator / 25.4 * s.dpi;
        if (!(pixels >= 1 && pixels <= double(1 << 30))) {
            result.code = kExitNoImage;
            result.message = "--dpi and --scale give an image of " + std::to_string(std::llround(std::min(pixels, 1e12))) +
                             " pixels across; choose another scale";
            return result;
        }
        width = int(std::lround(pixels));
        height = 0;
        keepRatio = false;
    }

    std::unique_ptr<Bitmap> image = RenderDrawing(db, width, height, keepRatio);
    if (!image) {
        result.code = kExitNoImage;
        result.message = dwg ? "Error generating image from DWG file!" : "Error generating image from DXF file!";
        return result;
    }
    const Rgb key = s.hasBackground ? s.background : s.black ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    const Rgb* transparent = s.transparent && format == ImageFormat::Png ? &key : nullptr;
    std::string error;
    const bool written = toStdout ? WriteImage(stdoutImage, *image, format, transparent, error)
                                  : WriteImageFile(output, *image, format, transparent, error);
    if (!written) {
        if (!toStdout) {
            std::wstring wideOut;
            std::error_code ec;
            if (PathToWide(output, wideOut)) std::filesystem::remove(NativePath(wideOut), ec);
        }
        result.code = kExitWrite;
        result.message = (toStdout ? std::string("standard output") : output) + ": " + error;
        return result;
    }
    return result;
}
