// The conversion API of the shared library, loaded as a program would.
#ifdef PV_LIBRARY_FILE
#include "plotvane.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Api {
    // The pointers already hold null from their member initializers when this body runs, so
    // returning early after a failed dlopen leaves an object that Loaded() reports as unusable.
    // Casting to decltype of the member keeps each cast in step with the signature declared below.
    Api() {
        // RTLD_NOW makes an unresolved symbol fail here rather than at the first call, and
        // RTLD_LOCAL keeps the library's symbols out of the test program's lookups.
        handle = dlopen(PV_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "PlotvaneOptionsInit"));
        convert = reinterpret_cast<decltype(convert)>(dlsym(handle, "PlotvaneConvert"));
        convertData = reinterpret_cast<decltype(convertData)>(dlsym(handle, "PlotvaneConvertData"));
        info = reinterpret_cast<decltype(info)>(dlsym(handle, "PlotvaneInfo"));
        infoData = reinterpret_cast<decltype(infoData)>(dlsym(handle, "PlotvaneInfoData"));
        release = reinterpret_cast<decltype(release)>(dlsym(handle, "PlotvaneResultFree"));
        cancelCreate = reinterpret_cast<decltype(cancelCreate)>(dlsym(handle, "PlotvaneCancelCreate"));
        cancelSet = reinterpret_cast<decltype(cancelSet)>(dlsym(handle, "PlotvaneCancelSet"));
        cancelFree = reinterpret_cast<decltype(cancelFree)>(dlsym(handle, "PlotvaneCancelFree"));
    }
    // Closing the library can unmap its code, so results must be released before this runs. The
    // tests declare the Api first, and locals are destroyed in reverse order, which keeps that so.
    ~Api() {
        if (handle) dlclose(handle);
    }
    // False if the library or one of its functions was not found, so a test can stop before
    // calling through a null pointer.
    bool Loaded() const {
        return handle && init && convert && convertData && info && infoData && release && cancelCreate && cancelSet && cancelFree;
    }

    void* handle = nullptr;
    void (*init)(PlotvaneOptions*) = nullptr;
    PlotvaneResult* (*convert)(const char*, const PlotvaneOptions*) = nullptr;
    PlotvaneResult* (*convertData)(const void*, size_t, const PlotvaneOptions*) = nullptr;
    PlotvaneResult* (*info)(const char*) = nullptr;
    PlotvaneResult* (*infoData)(const void*, size_t) = nullptr;
    void (*release)(PlotvaneResult*) = nullptr;
    PlotvaneCancel* (*cancelCreate)() = nullptr;
    void (*cancelSet)(PlotvaneCancel*) = nullptr;
    void (*cancelFree)(PlotvaneCancel*) = nullptr;
};

// A result released on leaving scope.
struct Held {
    // Takes over the result and frees it through the library that made it. The Api is held by
    // reference and has to outlive this object.
    Held(const Api& api, PlotvaneResult* r) : api(api), r(r) {}
    ~Held() { api.release(r); }
    const Api& api;
    PlotvaneResult* r;
};

// Lives as long as the program, so tables and options may keep its c_str() pointer.
const std::string kSample = std::string(PV_SOURCE_DIR) + "/examples/sample.dxf";

// A file that cannot be opened gives an empty vector, not an error, so the caller has to check for
// it.
std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ConversionApi, PixelsAtTheSizeAsked) {
    Api api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    PlotvaneOptions o;
    // Fills in the defaults and the struct's own size, so it has to come before the fields a test
    // sets.
    api.init(&o);
    EXPECT_EQ(o.size, sizeof o);
    o.width = 200;
    o.height = 120;
    o.background = "#204060";
    Held h(api, api.convert(kSample.c_str(), &o));
    ASSERT_NE(h.r, nullptr);
    ASSERT_EQ(h.r->status, 0) << h.r->message;
    EXPECT_STREQ(h.r->message, "");
    EXPECT_EQ(h.r->width, 200);
    EXPECT_EQ(h.r->height, 120);
    // Three bytes to a pixel: 200 x 120 x 3 is 72000.
    ASSERT_EQ(h.r->dataSize, size_t(200 * 120 * 3));
    // The corner is background, RGB in that order; the drawing is there too.
    EXPECT_EQ(h.r->data[0], 0x20);
    EXPECT_EQ(h.r->data[1], 0x40);
    EXPECT_EQ(h.r->data[2], 0x60);
    // Counts the pixels that differ from the background in at least one channel. The test asks
    // only for more than 100, so small changes in line drawing do not break it.
    size_t drawn = 0;
    for (size_t i = 0; i < h.r->dataSize; i += 3)
        drawn += h.r->data[i] != 0x20 || h.r->data[i + 1] != 0x40 || h.r->data[i + 2] != 0x60;
    EXPECT_GT(drawn, 100u);
}

TEST(ConversionApi, AnOlderOptionsStructKeepsTheNewerFieldsAtTheirDefaults) {
    Api api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    PlotvaneOptions o;
    api.init(&o);
    o.width = 100;
    o.format = "nonsense";  // outside the size below: not read
    // The size tells the library how much of the struct the caller knows. Cutting it at the height
    // keeps the width in and leaves the height and the format out; had the format been read, the
    // conversion would have been refused.
    o.size = offsetof(PlotvaneOptions, height);
    Held h(api, api.convert(kSample.c_str(), &o));
    ASSERT_EQ(h.r->status, 0) << h.r->message;
    EXPECT_EQ(h.r->width, 100);
    // The height was not given, so the check uses the one reported in the result.
    EXPECT_EQ(h.r->dataSize, size_t(h.r->width) * size_t(h.r->height) * 3);
}

TEST(ConversionApi, FileBytesAndData) {
    Api api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    PlotvaneOptions o;
    api.init(&o);
    o.width = 64;
    o.format = "png";
    const std::vector<char> drawing = Bytes(kSample);
    // Without this a missing sample would look like a fault in the conversion from bytes.
    ASSERT_FALSE(drawing.empty());
    Held fromPath(api, api.convert(kSample.c_str(), &o));
    Held fromData(api, api.convertData(drawing.data(), drawing.size(), &o));
    ASSERT_EQ(fromPath.r->status, 0) << fromPath.r->message;
    ASSERT_EQ(fromData.r->status, 0) << fromData.r->message;
    ASSERT_GT(fromPath.r->dataSize, 8u);
    // The first four bytes of the PNG signature. The hex escape ends at the P, which is not a hex
    // digit.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fromPath.r->data), 4), "\x89PNG");
    // The same drawing has to give the same file, byte for byte, whether it came by path or from
    // memory.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fromPath.r->data), fromPath.r->dataSize),
              std::string(reinterpret_cast<char*>(fromData.r->data), fromData.r->dataSize));
}

TEST(ConversionApi, FailuresCarryTheCommandsStatusAndMessage) {
    Api api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    // The message is only a part to be found in the full text, since the wording around it may
    // hold a path. Each row has one thing wrong, so the status can be tied to it.
    struct Case {
        const char* path;
        const char* format;
        const char* colors;
        int width;
        int status;
        const char* message;
    } cases[] = {
        {"/nonexistent/drawing.dxf", nullptr, nullptr, 0, 3, "no such file"},
        {PV_SOURCE_DIR "/examples", nullptr, nullptr, 0, 5, "is a folder"},
        {PV_SOURCE_DIR "/README.md", nullptr, nullptr, 0, 6, "not a DXF or DWG file"},
        {kSample.c_str(), "gif", nullptr, 0, 2, "format gif"},
        {kSample.c_str(), nullptr, "sepia", 0, 2, "colors sepia"},
        {kSample.c_str(), nullptr, nullptr, -5, 2, "width and height"},
        {nullptr, nullptr, nullptr, 0, 2, "no path"},
    };
    for (const Case& c : cases) {
        PlotvaneOptions o;
        api.init(&o);
        // Null is written over the defaults on purpose: the path rows still fail for their path,
        // so a null format or colour mode is not itself an error.
        o.format = c.format;
        o.colors = c.colors;
        o.width = c.width;
        Held h(api, api.convert(c.path, &o));
        ASSERT_NE(h.r, nullptr);
        EXPECT_EQ(h.r->status, c.status) << (c.path ? c.path : "null");
        EXPECT_NE(std::string(h.r->message).find(c.message), std::string::npos) << h.r->message;
        // A failed call still returns a result to read and release, but with no data.
        EXPECT_EQ(h.r->data, nullptr);
        EXPECT_EQ(h.r->dataSize, 0u);
    }
    // Breaks off after group code 8, where the layer name should follow. The terminating zero is
    // left out of the length below, so the text really ends there.
    const char cut[] = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n";
    // Null options are accepted, here and in the DWG cases.
    Held damaged(api, api.convertData(cut, sizeof cut - 1, nullptr));
    EXPECT_EQ(damaged.r->status, 8);
    EXPECT_STREQ(damaged.r->message, "Error reading DXF file!");

    // DWG bytes: a release not known, one before R13, and damaged files of
    // releases that are read, with what was found damaged.
    const struct {
        // A std::string with its length, because some rows hold 200 zero bytes after the version
        // tag and a C string would end at the first of them.
        std::string bytes;
        int status;
        const char* message;
    } dwgCases[] = {
        {"AC1040 and more", 7, "DWG file version AC1040 is not supported at this moment!"},
        {"AC1009 and more", 7, "DWG file versions <R13 are not supported at this moment! (release R11/R12)"},
        {"AC1021" + std::string(200, '\0'), 8, "the DWG file (R2007) is damaged or cut short: the file header cannot be read"},
        {"AC1018" + std::string(200, '\0'), 8,
         "the DWG file (R2004) is damaged or cut short: the file header or the page map cannot be read"},
        {std::string("\x89PNG\r\n\x1a\n", 8), 6, "not a DXF or DWG file: it looks like a PNG image"},
    };
    for (const auto& c : dwgCases) {
        Held h(api, api.convertData(c.bytes.data(), c.bytes.size(), nullptr));
        // The first six bytes name the row on failure; for the DWG rows they are the version tag.
        EXPECT_EQ(h.r->status, c.status) << c.bytes.substr(0, 6);
        // Compared whole, unlike the table above, as these messages hold no path.
        EXPECT_STREQ(h.r->message, c.message);
    }
}

TEST(ConversionApi, InfoIsJsonText) {
    Api api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    Held h(api, api.info(kSample.c_str()));
    ASSERT_EQ(h.r->status, 0) << h.r->message;
    const std::string text(reinterpret_cast<char*>(h.r->data), h.r->dataSize);
    EXPECT_EQ(text.front(), '{');
    // The closing brace is the last byte counted, with no line break after it.
    EXPECT_EQ(text.back(), '}');
    // A zero follows the text but is not counted in dataSize, so a caller may use the data as a C
    // string.
    EXPECT_EQ(h.r->data[h.r->dataSize], 0);
    EXPECT_NE(text.find("\"layers\""), std::string::npos);
    EXPECT_NE(text.find("\"OUTLINE\""), std::string::npos);
    Held missing(api, api.info("/nonexistent/drawing.dxf"));
    EXPECT_EQ(missing.r->status, 3);
    EXPECT_EQ(missing.r->data, nullptr);
}
// Bytes have no folder: a drawing given as bytes finds what it refers to by
// an absolute stored path only, never beside the private copy the library
// reads it from; the same drawing as a file finds its reference beside it.
TEST(ConversionApi, BytesGivenFindReferencedFilesOnlyByAbsolutePaths) {
    Api api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time from using each other's files.
    const std::string id = std::to_string(getpid());
    const fs::path folder = fs::temp_directory_path();
    const fs::path part = folder / ("pv_api_part_" + id + ".dxf"), host = folder / ("pv_api_host_" + id + ".dxf");
    auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    write(part, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n");
    // In DXF, block flag 4 marks an external reference and group 1 holds its path. Only the bare
    // file name is stored, so it can be found beside the host drawing but not as an absolute path.
    const std::string hostText = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPART\n70\n4\n10\n0\n20\n0\n3\nPART\n1\n" +
                                 part.filename().string() +
                                 "\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nPART\n10\n1\n20\n1\n"
                                 "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
    write(host, hostText);
    Held fromFile(api, api.info(host.c_str()));
    // The part still exists while the bytes are read, so a reference not loaded comes from how it
    // is looked up, not from a file already removed.
    Held fromBytes(api, api.infoData(hostText.data(), hostText.size()));
    // Removed before the first assertion, which would leave the test and the files behind if it
    // failed.
    fs::remove(part);
    fs::remove(host);
    ASSERT_EQ(fromFile.r->status, 0) << fromFile.r->message;
    ASSERT_EQ(fromBytes.r->status, 0) << fromBytes.r->message;
    const std::string file(reinterpret_cast<char*>(fromFile.r->data), fromFile.r->dataSize);
    const std::string bytes(reinterpret_cast<char*>(fromBytes.r->data), fromBytes.r->dataSize);
    EXPECT_NE(file.find("\"loaded\": true"), std::string::npos) << file;
    EXPECT_NE(bytes.find("\"external_references\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\"loaded\": false"), std::string::npos) << bytes;
    // With one reference in the drawing, no other entry could account for a true here.
    EXPECT_EQ(bytes.find("\"loaded\": true"), std::string::npos) << bytes;
}

// A set cancel flag stops the conversion: status 130, no bytes, no file
// written and no temporary file beside it; without it the same options convert.
TEST(ConversionApi, ACancelledConversionWritesNothing) {
    Api api;
    ASSERT_TRUE(api.Loaded()) << dlerror();
    const std::string folder = testing::TempDir() + "plotvane_cancel_" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    PlotvaneCancel* cancel = api.cancelCreate();
    ASSERT_NE(cancel, nullptr);
    // The empty format is passed as a format of its own; its output file gets the ending bmp.
    for (const char* format : {"", "png", "svg"}) {
        SCOPED_TRACE(format);
        PlotvaneOptions o;
        api.init(&o);
        o.width = 200;
        o.format = format;
        o.cancel = cancel;
        // The flag is attached but not yet set, so this shows that merely having one does not stop
        // a conversion.
        Held free(api, api.convert(kSample.c_str(), &o));
        EXPECT_EQ(free.r->status, 0) << free.r->message;
        // Set before the call starts, so the test does not depend on timing.
        api.cancelSet(cancel);
        Held stopped(api, api.convert(kSample.c_str(), &o));
        EXPECT_EQ(stopped.r->status, 130);
        EXPECT_STREQ(stopped.r->message, "cancelled");
        EXPECT_EQ(stopped.r->data, nullptr);
        const std::string output = folder + "/out." + (*format ? format : "bmp");
        // Only the pointer is stored, so the string has to stay alive until the conversion below
        // returns.
        o.output = output.c_str();
        Held written(api, api.convert(kSample.c_str(), &o));
        EXPECT_EQ(written.r->status, 130);
        // A set flag stays set, so the next round needs a new one for its first conversion to
        // succeed. The results of this round are released after it, at the end of the loop body.
        api.cancelFree(cancel);
        cancel = api.cancelCreate();
    }
    api.cancelFree(cancel);
    // Both calls have to accept null, as free() does.
    api.cancelSet(nullptr);
    api.cancelFree(nullptr);
    // Nothing at all was left in the folder.
    EXPECT_EQ(::rmdir(folder.c_str()), 0) << "the folder holds files";
}
#endif
