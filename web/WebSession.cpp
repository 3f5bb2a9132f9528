// The browser page's view of the library: one drawing read once, then drawn
// as often as the page asks (a fit, a zoom, a pan, a layer hidden, another
// layout) into a command list the page replays onto its canvas.
//
// Every function takes the session the page holds; nothing lives at
// namespace scope. Texts cross as UTF-8.

#include "drawing/DrawingDatabase.h"
#include "entities/mmBlock.h"
#include "entities/mmViewport.h"
#include "plugin/ConversionDriver.h"
#include "plugin/ReadFailure.h"
#include "render/CommandBuffer.h"
#include "render/ShapeCollector.h"
#include "view/LayoutView.h"
#include "view/Renderer.h"
#include "view/ViewNavigation.h"

#include <emscripten.h>

#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        const uint32_t c = uint32_t(wc);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

struct WebSession {
    DrawingDatabase db;
    bool dwg = false;
    bool read = false;
    std::string message;
    std::string text;  // the last text handed to the page

    // The layers in the table's order, and which the page hides.
    std::vector<int32_t> layers;
    std::vector<uint8_t> hidden;
    // What every entity's visibility (and a viewport's outline) was when read.
    struct ReadState {
        uint8_t visible;
        bool outline;
    };
    std::unordered_map<const mmObject*, ReadState> readState;

    Extents frame;
    View view;
    bool framed = false;
    CommandBuffer commands;

    void Remember(const std::vector<EntityPtr>& list) {
        for (const EntityPtr& e : list) {
            if (!e) continue;
            const bool outline = e->type == TypeCode::Viewport && static_cast<const mmViewport&>(*e).outlineShown;
            readState.emplace(e.get(), ReadState{e->visible, outline});
        }
    }


    bool LayerZero(int32_t layer) const {
        const LayerRecord* r = db.LayerByNumber(layer);
        return r && r->name == L"0";
    }

    // Entities of hidden layers are not drawn; on a sheet a viewport of a
    // hidden layer keeps its view and loses its outline; in a block an
    // entity on layer "0" follows its reference.
    void ApplyLayers() {
        std::unordered_set<int32_t> off;
        for (size_t i = 0; i < layers.size(); ++i)
            if (hidden[i]) off.insert(layers[i]);
        auto layerOff = [&off](int32_t layer) { return off.count(layer) != 0; };
        auto apply = [&](const std::vector<EntityPtr>& list, bool block) {
            for (const EntityPtr& e : list) {
                if (!e) continue;
                auto it = readState.find(e.get());
                if (it == readState.end()) continue;
                const bool hide = layerOff(e->layer) && !(block && LayerZero(e->layer));
                if (e->type == TypeCode::Viewport)
                    static_cast<mmViewport&>(*e).outlineShown = it->second.outline && !hide;
                else
                    e->visible = hide ? 0 : it->second.visible;
            }
        };
        apply(db.entities, false);
        apply(db.modelSpace, false);
        for (const Layout& layout : db.layouts) apply(layout.entities, false);
        for (auto& entry : db.blocks)
            if (entry.second) apply(entry.second->entities, true);
    }
};

extern "C" {

// Reads the drawing at `path` (the page's copy of the user's file in the
// module's memory file system). `dwgByName`: the file's name says DWG (the
// content decides first). Always returns a session; WebOk tells whether
// the drawing was read, WebMessage why not.
EMSCRIPTEN_KEEPALIVE WebSession* WebOpen(const char* path, int dwgByName) {
    WebSession* s = new (std::nothrow) WebSession;
    if (!s) return nullptr;
    char buffer[kMessageCapacity] = {0};
    bool dwg = dwgByName != 0;
    try {
        // The command's message of a file that gives no drawing.
        ReadFailure failure;
        s->read = ReadDrawingFile(s->db, path, dwg, false, buffer, sizeof buffer, nullptr, &dwg, &failure);
        if (!s->read) s->message = failure ? failure.Text() : std::string(buffer);
    } catch (...) {
        s->read = false;
        s->message = dwg ? kDwgReadFailed : kDxfReadFailed;
    }
    s->dwg = dwg;
    if (!s->read) return s;
    for (const auto& entry : s->db.layers) {
        s->layers.push_back(entry.first);
        s->hidden.push_back(0);
    }
    s->Remember(s->db.entities);
    for (const Layout& layout : s->db.layouts) s->Remember(layout.entities);
    for (const auto& entry : s->db.blocks)
        if (entry.second) s->Remember(entry.second->entities);
    return s;
}

EMSCRIPTEN_KEEPALIVE void WebClose(WebSession* s) { delete s; }
EMSCRIPTEN_KEEPALIVE int WebOk(WebSession* s) { return s && s->read; }
EMSCRIPTEN_KEEPALIVE const char* WebMessage(WebSession* s) { return s ? s->message.c_str() : "out of memory"; }

// The background as 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE unsigned WebBackground(WebSession* s) {
    auto byte = [](float v) { return unsigned(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
    return byte(s->db.backgroundRed) << 16 | byte(s->db.backgroundGreen) << 8 | byte(s->db.backgroundBlue);
}

EMSCRIPTEN_KEEPALIVE int WebLayerCount(WebSession* s) { return int(s->layers.size()); }
EMSCRIPTEN_KEEPALIVE const char* WebLayerName(WebSession* s, int i) {
    const LayerRecord* r = s->db.LayerByNumber(s->layers[size_t(i)]);
    s->text = r ? Utf8(r->name) : std::string();
    return s->text.c_str();
}
// The layer's colour as 0xRRGGBB, as the file gives it.
EMSCRIPTEN_KEEPALIVE unsigned WebLayerColor(WebSession* s, int i) {
    const LayerRecord* r = s->db.LayerByNumber(s->layers[size_t(i)]);
    if (!r) return 0;
    // The record keeps the colour as the renderer's word (red in the low byte).
    return (r->rgb & 0xFF) << 16 | (r->rgb & 0xFF00) | (r->rgb >> 16 & 0xFF);
}
// Whether the file has the layer on (its entities drawn).
EMSCRIPTEN_KEEPALIVE int WebLayerOn(WebSession* s, int i) {
    const LayerRecord* r = s->db.LayerByNumber(s->layers[size_t(i)]);
    return r && r->shown;
}
EMSCRIPTEN_KEEPALIVE void WebHideLayer(WebSession* s, int i, int hide) {
    if (i < 0 || size_t(i) >= s->hidden.size()) return;
    s->hidden[size_t(i)] = hide ? 1 : 0;
    s->ApplyLayers();
}

EMSCRIPTEN_KEEPALIVE int WebLayoutCount(WebSession* s) { return int(s->db.layouts.size()); }
EMSCRIPTEN_KEEPALIVE const char* WebLayoutName(WebSession* s, int i) {
    s->text = Utf8(s->db.layouts[size_t(i)].name);
    return s->text.c_str();
}
EMSCRIPTEN_KEEPALIVE int WebShownLayout(WebSession* s) { return s->db.shownLayout; }

// Shows layout i (model space for the model tab or -1) and frames it anew.
EMSCRIPTEN_KEEPALIVE int WebShowLayout(WebSession* s, int i) {
    try {
        if (i < 0) ShowModelSpace(s->db);
        else ShowLayout(s->db, i);
        s->ApplyLayers();
    } catch (...) {
        s->message = s->dwg ? kDwgGenerateFailed : kDxfGenerateFailed;
        return 0;
    }
    s->framed = false;
    return 1;
}

// Fits what is shown into a width x height canvas, as the image of that
// size is fitted (the drawing centred, the frame's margin around it).
EMSCRIPTEN_KEEPALIVE int WebFit(WebSession* s, int width, int height) {
    DrawingDatabase& db = s->db;
    try {
        int w = 0, h = 0;
        if (!FrameDrawing(db, width, height, false, s->frame, w, h)) {
            s->message = s->dwg ? kDwgGenerateFailed : kDxfGenerateFailed;
            return 0;
        }
        // Lineweights as the image draws them: as the drawing says in
        // model space, on sheets always, at their size on the sheet's paper.
        const bool sheet = db.shownLayout >= 0;
        db.lineWeightsShown = sheet || db.lineWeightDisplay;
        db.lineWeightScale = 1;
        if (sheet) {
            const Layout& layout = db.layouts[size_t(db.shownLayout)];
            const Extents& f = s->frame;
            const double mm = (f.maxX - f.minX) * layout.MillimetresPerUnit() * layout.PlotScale();
            if (mm > 0 && std::isfinite(mm)) db.lineWeightScale = double(w) / mm / 10.0;
        }
        s->view = FitView(w, h, s->frame);
    } catch (...) {
        s->message = s->dwg ? kDwgGenerateFailed : kDxfGenerateFailed;
        return 0;
    }
    s->framed = true;
    return 1;
}

// Zooms by `factor` about the canvas pixel (x, y), counted from the top left.
EMSCRIPTEN_KEEPALIVE void WebZoom(WebSession* s, double factor, double x, double y) {
    if (s->framed) s->view = ZoomView(s->view, factor, x, double(s->view.height) - y);
}

// Moves the drawing by (dx, dy) canvas pixels (y downwards).
EMSCRIPTEN_KEEPALIVE void WebPan(WebSession* s, double dx, double dy) {
    if (s->framed) s->view = PanView(s->view, dx, -dy);
}

// Pixels per drawing unit of the view.
EMSCRIPTEN_KEEPALIVE double WebScale(WebSession* s) { return s->view.scale; }

// Draws the view into the command list; 0 (and the message) when the
// drawing's shapes pass the budget a drawing of its size gets.
EMSCRIPTEN_KEEPALIVE int WebDraw(WebSession* s) {
    if (!s->framed) return 0;
    s->commands.Clear();
    try {
        ShapeCollector collector(s->commands, s->view.width, s->view.height, 0.0f, ViewShiftY(),
                                 ShapeCollector::WorkBudget(s->db.entities.size()));
        s->db.cutShort = DrawLoop(s->db, s->view, collector);
        if (collector.Exceeded()) {
            s->commands.Clear();
            s->message = s->dwg ? kDwgGenerateFailed : kDxfGenerateFailed;
            return 0;
        }
    } catch (...) {
        s->commands.Clear();
        s->message = s->dwg ? kDwgGenerateFailed : kDxfGenerateFailed;
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const float* WebCommands(WebSession* s) { return s->commands.Commands().data(); }
EMSCRIPTEN_KEEPALIVE int WebCommandCount(WebSession* s) { return int(s->commands.Commands().size()); }

}  // extern "C"
