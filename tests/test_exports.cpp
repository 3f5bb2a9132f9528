// The shared library loaded the way a host loads it.
#ifdef PV_LIBRARY_FILE
#include "plotvane.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

// Keeps the library open for one test. The handle stays null when dlopen fails, so each test
// asserts it before looking up names.
struct Library {
    // RTLD_NOW resolves undefined functions here, so a missing one fails the load instead of a
    // later call.
    Library() { handle = dlopen(PV_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL); }
    ~Library() {
        if (handle) dlclose(handle);
    }
    template <typename F>
    F Get(const char* name) {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle;
};

}  // namespace

TEST(Exports, OnlyTheHostFunctionsAreVisible) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    for (const char* name : {"ReadDXF", "ReadDWG", "GetPlugInInfo", "PlotvaneBlockLock", "PlotvaneBlockUnlock",
                             "PlotvaneBlockSize", "PlotvaneBlockFree"})
        EXPECT_NE(dlsym(lib.handle, name), nullptr) << name;
    // The core stays inside the library.
    EXPECT_EQ(dlsym(lib.handle, "_Z7Drawingv"), nullptr);
    // A C++ function is exported under its mangled name, here that of ParseOptions(const char*),
    // so looking for the plain name would prove nothing.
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
    // Filling with 'x' leaves no terminator behind, so the string comparisons below need the call
    // to write its own.
    std::memset(version, 'x', sizeof version);
    std::memset(formats, 'x', sizeof formats);
    EXPECT_EQ(info(version, formats), 0);
    EXPECT_STREQ(version, "1.2");
    EXPECT_STREQ(formats, "CAD drawings - DWG, DXF");

    // The buffer carries options in and the error text out, so the failed read must replace what
    // is here.
    char buffer[64] = "w=10;";
    EXPECT_EQ(readDxf("/nonexistent/drawing.dxf", buffer), nullptr);
    EXPECT_STREQ(buffer, "Error reading DXF file!");
    std::strcpy(buffer, "");
    EXPECT_EQ(readDwg("/nonexistent/drawing.dwg", buffer), nullptr);
    EXPECT_STREQ(buffer, "DWG file versions <R13 are not supported at this moment!");
}
#endif
