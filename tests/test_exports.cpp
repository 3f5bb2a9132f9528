// The shared library loaded the way a host loads it.
#ifdef PV_LIBRARY_FILE
#include "plotvane.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>

namespace {

// Each test loads the library for itself and releases it at the end of the scope. RTLD_NOW makes a
// missing dependency fail here and not at a later call, and RTLD_LOCAL keeps the library's symbols
// out of the global scope.
struct Library {
    Library() { handle = dlopen(PV_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL); }
    ~Library() {
        if (handle) dlclose(handle);
    }
    // The caller names the function's type and nothing checks it against the library, so it must
    // match the exported signature. A missing name gives null.
    template <typename F>
    F Get(const char* name) {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle;
};

}  // namespace

TEST(Exports, OnlyTheHostFunctionsAreVisible) {
    Library lib;
    // This has to stop the test: on Linux a null handle makes dlsym search the program itself, and
    // the checks below would mean nothing.
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    for (const char* name : {"ReadDXF", "ReadDWG", "GetPlugInInfo", "PlotvaneBlockLock", "PlotvaneBlockUnlock",
                             "PlotvaneBlockSize", "PlotvaneBlockFree"})
        EXPECT_NE(dlsym(lib.handle, name), nullptr) << name;
    // The core stays inside the library.
    EXPECT_EQ(dlsym(lib.handle, "_Z7Drawingv"), nullptr);
    // These are the mangled C++ names of Drawing() and ParseOptions(const char*); here null is the
    // wanted answer.
    EXPECT_EQ(dlsym(lib.handle, "_Z12ParseOptionsPKc"), nullptr);
}

TEST(Exports, PlugInInfoAndAFailedRead) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto info = lib.Get<int (*)(char*, char*)>("GetPlugInInfo");
    auto readDxf = lib.Get<PlotvaneHandle (*)(const char*, char*)>("ReadDXF");
    auto readDwg = lib.Get<PlotvaneHandle (*)(const char*, char*)>("ReadDWG");
    ASSERT_TRUE(info && readDxf && readDwg);
    char version[8], formats[32];
    // Filled without a terminator, so the string comparisons hold only if the call writes its own.
    std::memset(version, 'x', sizeof version);
    std::memset(formats, 'x', sizeof formats);
    EXPECT_EQ(info(version, formats), 0);
    EXPECT_STREQ(version, "1.2");
    EXPECT_STREQ(formats, "CAD drawings - DWG, DXF");

    // The buffer carries the options in and the error message out, so it is refilled before the
    // next call.
    char buffer[64] = "w=10;";
    EXPECT_EQ(readDxf("/nonexistent/drawing.dxf", buffer), nullptr);
    EXPECT_STREQ(buffer, "Error reading DXF file!");
    std::strcpy(buffer, "");
    EXPECT_EQ(readDwg("/nonexistent/drawing.dwg", buffer), nullptr);
    EXPECT_STREQ(buffer, "Error reading DWG file!");
}

// The reasons a file gives no image, as the plug-in tells them: a file that
// is no drawing, a release the reader does not know, a damaged file of a
// release it reads; either function, whatever the name.
TEST(Exports, FailedReadsSayWhy) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto readDxf = lib.Get<PlotvaneHandle (*)(const char*, char*)>("ReadDXF");
    auto readDwg = lib.Get<PlotvaneHandle (*)(const char*, char*)>("ReadDWG");
    ASSERT_TRUE(readDxf && readDwg);
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "Not a DXF or DWG file: it looks like a PNG image"},
        {"just some words\n", "Not a DXF or DWG file: it looks like a text file"},
        {"AC1009 and an R12 file", "DWG file versions <R13 are not supported at this moment!"},
        {"AC1040 and a later one", "DWG file version AC1040 is not supported at this moment!"},
        {"AC1021 cut short", "Error reading DWG file!"},
        {"AC1018 cut short", "Error reading DWG file!"},
    };
    // The process id keeps test runs going on side by side from overwriting each other's file.
    const std::string path = testing::TempDir() + "plotvane_exports_" + std::to_string(getpid()) + ".dwg";
    for (const auto& c : cases) {
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // Written by length, since the PNG bytes contain zeros; the file is closed before the
            // readers open it, so nothing is left in the stream's buffer.
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            std::fclose(f);
        }
        for (auto read : {readDwg, readDxf}) {
            // The longest message here has 56 characters and fits with its terminator.
            char buffer[64] = "w=10;";
            EXPECT_EQ(read(path.c_str(), buffer), nullptr);
            EXPECT_STREQ(buffer, c.message) << c.bytes;
        }
    }
    std::remove(path.c_str());
}
#endif
