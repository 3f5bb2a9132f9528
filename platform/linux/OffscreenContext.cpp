// Off-screen contexts from Mesa's software DRI driver (llvmpipe): a
// double-buffered RGBA colour buffer, with 24 depth and 8 stencil bits or
// with neither, read back as BGR by glReadPixels. The driver allocates and
// zero-fills a depth and stencil buffer as large as the image for a drawable
// that has one, whether it is used or not: a drawing that needs no stencil
// gets a drawable without.
//
// Contexts of different threads draw at the same time because no two threads
// share a screen. On one shared llvmpipe screen (every OSMesa context of a
// process is on one) a context that maps a texture (the upload of
// glDrawPixels, glReadPixels, glFlush and glFinish copying into a buffer of
// ours) walks the scenes of every other context on that screen, unguarded, and
// a context recycling a scene on another thread meanwhile frees what is read.
// Here each thread has a screen of its own; its contexts never draw at once.
// The driver is the one OSMesa and EGL load themselves, used through its
// loader interface (the one libGL and libEGL use); it draws the same pixels as
// an OSMesa context.
//
// The gl* functions the renderer calls are those of libOSMesa, which hand
// each call to the context current on the calling thread in Mesa's dispatch
// (shared with the driver); no OSMesa context is made.
//
// The back buffer is drawn into and read: glFlush and glFinish then copy
// nothing to a front buffer.
#include "platform/OffscreenContext.h"

#include <GL/gl.h>
#include <GL/internal/dri_interface.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#ifndef PV_DRI_DRIVER_DIR
#define PV_DRI_DRIVER_DIR "/usr/lib/x86_64-linux-gnu/dri"
#endif

namespace {

class DriContext;

// The context of ours current on this thread, restored when a context made
// inside it goes.
thread_local DriContext* tCurrent = nullptr;

// The driver and a screen of it, one per thread and kept while the thread
// lives: a screen costs tens of milliseconds to make (its rasterizer threads,
// its shader cache), and the contexts of one thread never draw at the same
// time, so they may share it.
//
// The thread's first context is kept too, and lent to its next Create: the
// driver compiles the shaders of a drawing for each context, and a context
// reused finds them compiled. It goes back with the state it was lent with.
class ThreadScreen {
public:
    ~ThreadScreen() {
        if (kept) core->destroyContext(kept);
        if (screen) core->destroyScreen(screen);
        // The configs the screen was made with are the loader's to free
        // (each one and the list, as libGL and libEGL free theirs), once the
        // screen is gone; the driver keeps no pointer to them.
        if (configs) {
            for (size_t i = 0; configs[i]; ++i) std::free(const_cast<__DRIconfig*>(configs[i]));
            std::free(configs);
        }
        if (library) dlclose(library);
    }
    // False when the driver or its screen cannot be had.
    bool Ready();

    void* library = nullptr;
    const __DRIextension** extensions = nullptr;
    const __DRIcoreExtension* core = nullptr;
    const __DRIswrastExtension* swrast = nullptr;
    __DRIscreen* screen = nullptr;
    const __DRIconfig** configs = nullptr;  // all the screen offers, the list ours
    const __DRIconfig* config = nullptr;  // RGBA8, depth 24, stencil 8, double-buffered
    const __DRIconfig* plain = nullptr;   // the same without depth and stencil
    std::string error;                    // why the screen cannot be had
    bool tried = false;
    __DRIcontext* kept = nullptr;
    bool lent = false;  // kept is some live DriContext's
};

thread_local ThreadScreen tScreen;

// Why this thread's last Create failed.
thread_local const char* tLastError = "";

void DrawableInfo(__DRIdrawable*, int* x, int* y, int* width, int* height, void* loaderPrivate);
// The image never leaves through the loader: it is read with glReadPixels.
void PutImage(__DRIdrawable*, int, int, int, int, int, char*, void*) {}
void GetImage(__DRIdrawable*, int, int, int, int, char*, void*) {}

// Version 1: the driver calls only the members up to getImage.
__DRIswrastLoaderExtension MakeLoader() {
    __DRIswrastLoaderExtension loader{};
    loader.base = {__DRI_SWRAST_LOADER, 1};
    loader.getDrawableInfo = DrawableInfo;
    loader.putImage = PutImage;
    loader.getImage = GetImage;
    return loader;
}
const __DRIswrastLoaderExtension kLoader = MakeLoader();
// The driver takes the list as non-const; it does not write to it.
const __DRIextension* kLoaderExtensions[] = {&kLoader.base, nullptr};

unsigned Attrib(const __DRIcoreExtension* core, const __DRIconfig* config, int attrib) {
    unsigned value = 0;
    return core->getConfigAttrib(config, attrib, &value) ? value : ~0u;
}

class DriContext final : public OffscreenContext {
public:
    ~DriContext() override {
        // A lent context goes back only as it was lent.
        const bool keep = lent_ && bound_ && Restore();
        if (bound_) {
            // Unbound first: a context keeps the drawables it is bound to
            // until it is unbound, so binding the previous one over it would
            // leave this one's drawable behind (its buffers, some 36 KB).
            core_->unbindContext(context_);
            if (previous_) core_->bindContext(previous_->context_, previous_->drawable_, previous_->drawable_);
            tCurrent = previous_;
        }
        if (drawable_) core_->destroyDrawable(drawable_);
        if (lent_) {
            tScreen.lent = false;
            if (!keep) tScreen.kept = nullptr;
        }
        if (context_ && !keep) core_->destroyContext(context_);
    }

    bool Init(int width, int height, bool stencil) {
        width_ = width;
        height_ = height;
        ThreadScreen& screen = tScreen;
        if (!screen.Ready()) {
            tLastError = screen.error.c_str();
            return false;
        }
        core_ = screen.core;
        if (screen.kept && !screen.lent) {
            context_ = screen.kept;
        } else {
            unsigned error = 0;
            context_ = screen.swrast->createContextAttribs(screen.screen, __DRI_API_OPENGL, screen.config, nullptr,
                                                           0, nullptr, &error, nullptr);
            if (!context_) return false;
            if (!screen.kept) screen.kept = context_;
        }
        if (context_ == screen.kept) {
            screen.lent = true;
            lent_ = true;
        }
        // Contexts are all made for the config with stencil; a drawable of
        // the plain one is compatible with them (its depth and stencil
        // sizes are 0).
        const __DRIconfig* config = stencil || !screen.plain ? screen.config : screen.plain;
        drawable_ = screen.swrast->createNewDrawable(screen.screen, config, this);
        if (!drawable_) return false;
        previous_ = tCurrent;
        // The context current before is unbound while this one lives (and
        // bound again when it goes), each bind matched by an unbind.
        if (previous_) core_->unbindContext(previous_->context_);
        if (!core_->bindContext(context_, drawable_, drawable_)) {
            if (previous_) core_->bindContext(previous_->context_, previous_->drawable_, previous_->drawable_);
            return false;
        }
        bound_ = true;
        tCurrent = this;
        if (lent_) Lend();
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        stencil_ = stencilBits >= 8;
        return stencil_ || !stencil;
    }

    bool Stencil() const override { return stencil_; }

    bool ReadBgr24(uint8_t* dst, size_t stride) override {
        if (!dst || stride < size_t(width_) * 3) return false;
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        if (stride % 4 == 0 && stride == ((size_t(width_) * 3 + 3) & ~size_t(3))) {
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width_, height_, GL_BGR, GL_UNSIGNED_BYTE, dst);
        } else {
            for (int y = 0; y < height_; ++y)
                glReadPixels(0, y, width_, 1, GL_BGR, GL_UNSIGNED_BYTE, dst + size_t(y) * stride);
        }
        return glGetError() == GL_NO_ERROR;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void Size(int* width, int* height) const {
        *width = width_;
        *height = height_;
    }

private:
    // The state the kept context is lent with is saved, and the viewport and
    // scissor box are this drawable's, as when a context is first bound.
    void Lend() {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glViewport(0, 0, width_, height_);
        glScissor(0, 0, width_, height_);
    }

    // Gives the saved state back, the matrices as identities; false when the
    // context is left in a state it cannot be lent in.
    bool Restore() {
        glGetError();
        glPopClientAttrib();
        glPopAttrib();
        for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
            const GLenum depthName = mode == GL_TEXTURE      ? GL_TEXTURE_STACK_DEPTH
                                     : mode == GL_PROJECTION ? GL_PROJECTION_STACK_DEPTH
                                                             : GL_MODELVIEW_STACK_DEPTH;
            glMatrixMode(mode);
            GLint depth = 1;
            glGetIntegerv(depthName, &depth);
            for (; depth > 1; --depth) glPopMatrix();
            glLoadIdentity();
        }
        GLint attribDepth = 0, clientDepth = 0;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientDepth);
        return glGetError() == GL_NO_ERROR && attribDepth == 0 && clientDepth == 0;
    }

    const __DRIcoreExtension* core_ = nullptr;
    __DRIcontext* context_ = nullptr;
    __DRIdrawable* drawable_ = nullptr;
    DriContext* previous_ = nullptr;
    bool bound_ = false;
    bool lent_ = false;  // context_ is the thread's kept one
    bool stencil_ = false;
    int width_ = 0, height_ = 0;
};

bool ThreadScreen::Ready() {
    if (tried) return screen && config;
    tried = true;
    // Where Mesa's own loaders look first, as they do (the first folder of
    // the list), else where the build found the drivers.
    const char* listed = std::getenv("LIBGL_DRIVERS_PATH");
    std::string folder = listed && *listed ? std::string(listed, std::strcspn(listed, ":")) : PV_DRI_DRIVER_DIR;
    const std::string path = folder + "/swrast_dri.so";
    error = "(Mesa's software OpenGL driver " + path + " cannot be loaded; package libgl1-mesa-dri)";
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) return false;
    error = "(" + path + " is not a Mesa driver this build can use)";
    using GetExtensions = const __DRIextension** (*)();
    auto get = reinterpret_cast<GetExtensions>(dlsym(library, "__driDriverGetExtensions_swrast"));
    if (!get) return false;
    extensions = get();
    for (size_t i = 0; extensions && extensions[i]; ++i) {
        const __DRIextension* e = extensions[i];
        if (std::strcmp(e->name, __DRI_CORE) == 0 && e->version >= 1)
            core = reinterpret_cast<const __DRIcoreExtension*>(e);
        else if (std::strcmp(e->name, __DRI_SWRAST) == 0 && e->version >= 4)
            swrast = reinterpret_cast<const __DRIswrastExtension*>(e);
    }
    if (!core || !swrast) return false;
    error = "(Mesa's software OpenGL driver " + path + " gives no screen)";
    screen = swrast->createNewScreen2(0, kLoaderExtensions, extensions, &configs, nullptr);
    if (!screen || !configs) return false;
    auto rgba = [&](const __DRIconfig* c) {
        return Attrib(core, c, __DRI_ATTRIB_RED_SIZE) == 8 && Attrib(core, c, __DRI_ATTRIB_GREEN_SIZE) == 8 &&
               Attrib(core, c, __DRI_ATTRIB_BLUE_SIZE) == 8 && Attrib(core, c, __DRI_ATTRIB_ALPHA_SIZE) == 8 &&
               Attrib(core, c, __DRI_ATTRIB_DOUBLE_BUFFER) == 1 && Attrib(core, c, __DRI_ATTRIB_SAMPLES) == 0 &&
               Attrib(core, c, __DRI_ATTRIB_ACCUM_RED_SIZE) == 0;
    };
    for (size_t i = 0; configs[i]; ++i) {
        const __DRIconfig* c = configs[i];
        if (!rgba(c)) continue;
        const unsigned depth = Attrib(core, c, __DRI_ATTRIB_DEPTH_SIZE);
        const unsigned stencil = Attrib(core, c, __DRI_ATTRIB_STENCIL_SIZE);
        if (!config && depth == 24 && stencil == 8) config = c;
        if (!plain && depth == 0 && stencil == 0) plain = c;
    }
    error = "(Mesa's software OpenGL driver " + path + " offers no 8-bit RGBA config with a stencil buffer)";
    if (!config) return false;
    error.clear();
    return true;
}

void DrawableInfo(__DRIdrawable*, int* x, int* y, int* width, int* height, void* loaderPrivate) {
    *x = 0;
    *y = 0;
    static_cast<const DriContext*>(loaderPrivate)->Size(width, height);
}

}  // namespace

int OffscreenContext::MaxSide() { return 16384; }

const char* OffscreenContext::LastError() { return tLastError; }

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, bool stencil) {
    tLastError = "";
    if (width <= 0 || height <= 0 || width > MaxSide() || height > MaxSide()) return nullptr;
    std::unique_ptr<DriContext> context(new (std::nothrow) DriContext);
    if (!context) return nullptr;
    // The driver allocates the buffers; a failure must not escape into the host.
    try {
        if (!context->Init(width, height, stencil)) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return context;
}
