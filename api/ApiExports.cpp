// The conversion API's exports (include/plotvane.h).
#include "plotvane.h"

#include "api/ApiConversion.h"
#include "cli/ColorSpec.h"
#include "cli/ExitCode.h"
#include "view/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// The flag is atomic so that one thread can set it while a conversion reads it in another.
struct PlotvaneCancel {
    std::atomic<bool> set{false};
};

namespace {

// A result and the storage it points into, released at once.
struct ResultBlock : PlotvaneResult {
    // The braces zero the C fields, so those Publish leaves alone on failure, data and dataSize,
    // read as null and 0.
    ResultBlock() : PlotvaneResult{} {}
    std::string text;
    std::vector<uint8_t> bytes;
};

// Moves the strings and bytes into the block first and takes pointers afterwards, so they point at
// storage the block owns until PlotvaneResultFree. Returns null when there is no memory for the
// result itself.
PlotvaneResult* Publish(ApiOutput&& out) noexcept {
    ResultBlock* block = new (std::nothrow) ResultBlock;
    if (!block) return nullptr;
    block->text = std::move(out.message);
    block->bytes = std::move(out.data);
    block->status = out.status;
    block->message = block->text.c_str();
    block->width = out.width;
    block->height = out.height;
    if (out.status == 0) {
        // Taken before the zero is added: 10 bytes of JSON give a dataSize of 10 with the zero at
        // data[10].
        block->dataSize = block->bytes.size();
        // JSON text ends in a zero the size leaves out.
        try {
            block->bytes.push_back(0);
        } catch (const std::bad_alloc&) {
            // The exception has to end here, since leaving a noexcept function would terminate the
            // process.
            delete block;
            return nullptr;
        }
        // Read after push_back, which may move the buffer. The added zero also makes data non-null
        // for an empty success.
        block->data = block->bytes.data();
    }
    return block;
}

ApiOutput Usage(std::string message) {
    ApiOutput o;
    o.status = kExitUsage;
    o.message = std::move(message);
    return o;
}

// The fields of `options` its size covers, over the defaults.
PlotvaneOptions Covered(const PlotvaneOptions* options) {
    PlotvaneOptions o;
    PlotvaneOptionsInit(&o);
    // Copies no more than both sides hold: fields beyond a smaller caller's size keep their
    // defaults, and the tail of a larger struct is ignored. A size of 0 or null options give all
    // defaults. The copy can overwrite o.size, so it is set again below.
    if (options) std::memcpy(&o, options, std::min(options->size, sizeof o));
    o.size = sizeof o;
    return o;
}

bool Names(const char* const* names, size_t count, std::vector<std::string>& out, const char* what,
           std::string& error) {
    // A null array is accepted with a count of 0.
    if (count > 0 && !names) {
        error = std::string(what) + ": no names given for the count";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!names[i]) {
            error = std::string(what) + ": a name is missing";
            return false;
        }
        out.emplace_back(names[i]);
    }
    return true;
}

// Null and "" both count as not given.
bool Set(const char* text) { return text && *text; }

// The request the options make; false with the message of bad options.
bool MakeRequest(const PlotvaneOptions& o, ApiRequest& r, std::string& error) {
    RenderSettings& s = r.settings;
    // An image the renderer would refuse is refused before any work.
    if (o.width < 0 || o.height < 0 || o.width > kMaxImagePixels || o.height > kMaxImagePixels ||
        (long long)o.width * o.height > kMaxImagePixels) {
        // Each side is bounded as well as the product, which is taken in long long: 70000 x 70000
        // is 4,900,000,000, too much for a 32-bit int. A side of 0 passes.
        error = "width and height: an image of at most " + std::to_string(kMaxImagePixels) + " pixels";
        return false;
    }
    s.width = o.width;
    s.height = o.height;
    if (!Names(o.layers, o.layerCount, s.layers, "layers", error) ||
        !Names(o.hiddenLayers, o.hiddenLayerCount, s.hideLayers, "hidden layers", error))
        return false;
    if (Set(o.background)) {
        if (!ParseColor(o.background, s.background)) {
            error = std::string("background ") + o.background + ": not a colour name or #rrggbb";
            return false;
        }
        // Set only once the colour has parsed, so hasBackground implies a valid background.
        s.hasBackground = true;
    }
    if (Set(o.layout)) s.layout = o.layout;
    if (Set(o.lineWeights)) {
        s.lineWeights = o.lineWeights;
        if (s.lineWeights != "on" && s.lineWeights != "off") {
            error = "lineweights " + s.lineWeights + ": not on or off";
            return false;
        }
    }
    if (Set(o.colors)) {
        s.colors = o.colors;
        if (s.colors != "as-is" && s.colors != "mono" && s.colors != "gray") {
            error = "colors " + s.colors + ": not one of as-is, mono, gray";
            return false;
        }
    }
    if (Set(o.output)) r.output = o.output;
    // Only the flag's address is kept, so the cancel object must outlive the conversion.
    if (o.cancel) s.cancel = &o.cancel->set;
    // A given format wins over the output's extension, which is asked only when format is unset.
    // With neither format nor output, pixels stays true and the caller gets RGB rows.
    if (Set(o.format)) {
        if (!FormatFromName(o.format, r.format)) {
            error = std::string("format ") + o.format + ": not one of " + FormatNames();
            return false;
        }
        r.pixels = false;
    } else if (!r.output.empty()) {
        if (!FormatFromExtension(r.output, r.format)) {
            error = r.output + ": the extension names no format; give one (" + FormatNames() + ")";
            return false;
        }
        r.pixels = false;
    }
    return true;
}

// Keeps exceptions from crossing the C boundary: whatever work throws becomes a result with
// kExitNoImage. Argument checks belong inside work, where they can return Usage like other
// outcomes.
template <class Work>
PlotvaneResult* Guarded(Work work) noexcept {
    try {
        return Publish(work());
    } catch (const std::bad_alloc&) {
        ApiOutput o;
        o.status = kExitNoImage;
        o.message = "out of memory";
        return Publish(std::move(o));
    } catch (...) {
        ApiOutput o;
        o.status = kExitNoImage;
        o.message = "the conversion failed";
        return Publish(std::move(o));
    }
}

// A non-null path selects the file, otherwise data and size are used. Options are checked first,
// so bad ones cost no temporary copy.
ApiOutput Convert(const std::string* path, const void* data, size_t size, const PlotvaneOptions* options) {
    ApiRequest request;
    std::string error;
    if (!MakeRequest(Covered(options), request, error)) return Usage(error);
    if (path) return ConvertToMemory(*path, request);
    request.settings.fromMemory = true;
    // Capturing request by reference is sound because WithTemporaryCopy runs the callback before
    // it returns.
    return WithTemporaryCopy(data, size, [&](const std::string& copy) { return ConvertToMemory(copy, request); });
}

}  // namespace

extern "C" {

PLOTVANE_API void PlotvaneOptionsInit(PlotvaneOptions* options) {
    if (!options) return;
    // Zero means not given for the strings, lists and cancel pointer that MakeRequest reads, so a
    // cleared struct is a valid request.
    std::memset(options, 0, sizeof *options);
    options->size = sizeof *options;
}

PLOTVANE_API PlotvaneResult* PlotvaneConvert(const char* path, const PlotvaneOptions* options) {
    return Guarded([&] {
        // Tested before the std::string is built, which null would make undefined.
        if (!path) return Usage("no path given");
        const std::string p = path;
        return Convert(&p, nullptr, 0, options);
    });
}

PLOTVANE_API PlotvaneResult* PlotvaneConvertData(const void* data, size_t size, const PlotvaneOptions* options) {
    return Guarded([&] {
        // Null with size 0 goes on as an empty input.
        if (!data && size > 0) return Usage("no data given for the size");
        return Convert(nullptr, data, size, options);
    });
}

PLOTVANE_API PlotvaneResult* PlotvaneInfo(const char* path) {
    return Guarded([&] { return path ? InfoToMemory(path) : Usage("no path given"); });
}

PLOTVANE_API PlotvaneResult* PlotvaneInfoData(const void* data, size_t size) {
    return Guarded([&] {
        if (!data && size > 0) return Usage("no data given for the size");
        // Passing false keeps the temporary copy's name out of the JSON.
        return WithTemporaryCopy(data, size, [](const std::string& copy) { return InfoToMemory(copy, false); });
    });
}

PLOTVANE_API void PlotvaneResultFree(PlotvaneResult* result) {
    // The cast back to ResultBlock is needed for its destructor to free the text and bytes. Only
    // results made by Publish may be passed; null does nothing. The message and data pointers end
    // with the block.
    delete static_cast<ResultBlock*>(result);
}

PLOTVANE_API PlotvaneCancel* PlotvaneCancelCreate(void) { return new (std::nothrow) PlotvaneCancel; }

PLOTVANE_API void PlotvaneCancelSet(PlotvaneCancel* cancel) {
    // Setting is one way: the flag is not cleared here, so a conversion given the same object
    // later starts with it set.
    if (cancel) cancel->set.store(true);
}

// Call only after the conversions using this object have returned, since their settings point at
// its flag. Null is allowed.
PLOTVANE_API void PlotvaneCancelFree(PlotvaneCancel* cancel) { delete cancel; }

}  // extern "C"
