// The exports under allocations that fail. This program replaces the global
// operator new: once armed, the allocation the shared library itself makes
// (its call site lies inside the library's mapped code) at a chosen count
// throws std::bad_alloc, the way a host short of memory makes it fail.
// Allocations of the GL driver and of the C++ runtime are never failed:
// they are not the library's to handle.
#include "plotvane.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

// The library's loaded segments: call sites within them count.
struct CodeRange {
    uintptr_t begin = 0, end = 0;
};
constexpr int kMaxRanges = 8;
CodeRange g_ranges[kMaxRanges];
std::atomic<int> g_rangeCount{0};

// 0: no allocation fails. Otherwise the library's allocations are counted
// and the one numbered g_failAt fails; with g_failOnward every later one too.
std::atomic<long> g_failAt{0};
std::atomic<bool> g_failOnward{false};
std::atomic<long> g_counted{0};
std::atomic<long> g_failed{0};

bool FromLibrary(const void* caller) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(caller);
    const int n = g_rangeCount.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (a >= g_ranges[i].begin && a < g_ranges[i].end) return true;
    return false;
}

// Throws when the allocation made from `caller` is to fail.
void MaybeFail(const void* caller) {
    const long at = g_failAt.load(std::memory_order_relaxed);
    if (at == 0 || !FromLibrary(caller)) return;
    const long n = g_counted.fetch_add(1) + 1;
    if (n == at || (n > at && g_failOnward.load())) {
        g_failed.fetch_add(1);
        throw std::bad_alloc();
    }
}

void* Allocate(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t size) {
    MaybeFail(__builtin_return_address(0));
    return Allocate(size);
}
void* operator new[](size_t size) {
    MaybeFail(__builtin_return_address(0));
    return Allocate(size);
}
// The forms that do not throw allocate the same way (never failed), so that
// every delete below frees what its new allocated.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using ReadFn = PlotvaneHandle (*)(const char*, char*);

struct Library {
    Library() {
        handle = dlopen(PV_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        readDxf = reinterpret_cast<ReadFn>(dlsym(handle, "ReadDXF"));
        readDwg = reinterpret_cast<ReadFn>(dlsym(handle, "ReadDWG"));
        blockSize = reinterpret_cast<size_t (*)(PlotvaneHandle)>(dlsym(handle, "PlotvaneBlockSize"));
        blockFree = reinterpret_cast<void (*)(PlotvaneHandle)>(dlsym(handle, "PlotvaneBlockFree"));
        Dl_info info{};
        if (!readDxf || !dladdr(reinterpret_cast<void*>(readDxf), &info)) return;
        base = info.dli_fbase;
        dl_iterate_phdr(
            [](dl_phdr_info* phdr, size_t, void* data) {
                const Library& lib = *static_cast<const Library*>(data);
                if (reinterpret_cast<const void*>(phdr->dlpi_addr) != lib.base) return 0;
                int n = 0;
                for (int i = 0; i < phdr->dlpi_phnum && n < kMaxRanges; ++i) {
                    const ElfW(Phdr)& seg = phdr->dlpi_phdr[i];
                    if (seg.p_type != PT_LOAD || !(seg.p_flags & PF_X)) continue;
                    g_ranges[n].begin = phdr->dlpi_addr + seg.p_vaddr;
                    g_ranges[n].end = g_ranges[n].begin + seg.p_memsz;
                    ++n;
                }
                g_rangeCount.store(n, std::memory_order_release);
                return 1;
            },
            this);
    }
    ~Library() {
        g_rangeCount.store(0);
        if (handle) dlclose(handle);
    }
    bool Ready() const { return handle && readDxf && readDwg && blockSize && blockFree && g_rangeCount.load() > 0; }

    void* handle = nullptr;
    const void* base = nullptr;
    ReadFn readDxf = nullptr, readDwg = nullptr;
    size_t (*blockSize)(PlotvaneHandle) = nullptr;
    void (*blockFree)(PlotvaneHandle) = nullptr;
};

// One conversion with the allocation numbered failAt failing (0: none).
struct Outcome {
    bool image = false;
    std::string message;
    long counted = 0;
    long failed = 0;
};

Outcome Convert(Library& lib, ReadFn read, const std::string& path, long failAt, bool onward) {
    char buffer[64] = "w=300;h=200;";
    g_counted.store(0);
    g_failed.store(0);
    g_failOnward.store(onward);
    g_failAt.store(failAt == 0 ? -1 : failAt);  // -1: count, never fail
    PlotvaneHandle dib = read(path.c_str(), buffer);
    g_failAt.store(0);
    Outcome o;
    o.image = dib != nullptr;
    o.message = buffer;
    o.counted = g_counted.load();
    o.failed = g_failed.load();
    if (dib) {
        EXPECT_GT(lib.blockSize(dib), 40u);
        lib.blockFree(dib);
    }
    return o;
}

// Fails allocations across a whole conversion of `path`: each ends without
// an image and with the read or the generate message; both stages are hit;
// and the library converts normally afterwards.
void SweepFailures(Library& lib, ReadFn read, const std::string& path, const char* readMessage,
                   const char* generateMessage) {
    const Outcome clean = Convert(lib, read, path, 0, false);
    ASSERT_TRUE(clean.image) << clean.message;
    ASSERT_GT(clean.counted, 20) << "the library's allocations are not seen";

    // Allocations failing alone (every one of the last, where the drawing
    // is made, and a stride of the others), then a sample of points from
    // which on every allocation fails (the message must need none).
    std::vector<std::pair<long, bool>> cases;
    const long stride = std::max(1L, clean.counted / 1500), tail = 400;
    for (long at = 1; at <= clean.counted; at += at + tail > clean.counted ? 1 : stride) cases.push_back({at, false});
    const long samples = 48;
    for (long k = 0; k < samples; ++k) cases.push_back({1 + k * (clean.counted - 1) / (samples - 1), true});

    bool readFailed = false, generateFailed = false;
    for (const auto& [at, onward] : cases) {
        const Outcome o = Convert(lib, read, path, at, onward);
        SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(clean.counted) +
                     (onward ? " and on" : ""));
        // An image only where the library did without what failed (the
        // line layer steps aside) or took a path with fewer allocations.
        if (o.image) {
            EXPECT_EQ(o.message, "");
            continue;
        }
        EXPECT_GT(o.failed, 0);
        const bool isRead = o.message == readMessage, isGenerate = o.message == generateMessage;
        EXPECT_TRUE(isRead || isGenerate) << o.message;
        readFailed |= isRead;
        generateFailed |= isGenerate;
    }
    EXPECT_TRUE(readFailed);
    EXPECT_TRUE(generateFailed);

    const Outcome after = Convert(lib, read, path, 0, false);
    EXPECT_TRUE(after.image) << after.message;
    EXPECT_EQ(after.message, "");
}

}  // namespace

TEST(ExportsAllocationFailure, DxfConversionGivesItsMessagesAndNoImage) {
    Library lib;
    ASSERT_TRUE(lib.Ready()) << dlerror();
    SweepFailures(lib, lib.readDxf, std::string(PV_SOURCE_DIR) + "/examples/sample.dxf", "Error reading DXF file!",
                  "Error generating image from DXF file!");
}

TEST(ExportsAllocationFailure, DwgConversionGivesItsMessagesAndNoImage) {
    const std::filesystem::path corpus = PV_CORPUS_DIR;
    const std::filesystem::path dwg = corpus / "dwg" / "ucdp_test_r2018.dwg";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dwg, ec)) GTEST_SKIP() << "no corpus at " << corpus;
    Library lib;
    ASSERT_TRUE(lib.Ready()) << dlerror();
    SweepFailures(lib, lib.readDwg, dwg.string(), "Error reading DWG file!", "Error generating image from DWG file!");
}
