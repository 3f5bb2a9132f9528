// Conversions leave nothing behind that grows with their number: after a few
// conversions have set up what a thread keeps (the GL driver's screen and
// context, the font configuration), 200 more convert in this process under
// the leak checker without adding a byte to what is allocated, and the leak
// checker finds nothing unsuppressed. Runs in the sanitizer build only.
#include "platform/GlobalMemory.h"
#include "plugin/ConversionDriver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_LEAK_CHECKED 1
#endif
#endif

#ifdef PV_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace {

#ifdef PV_LEAK_CHECKED
// A small drawing of a line, a circle, a text and a solid hatch, in a file
// of its own (removed with the object).
struct LeakDrawing {
    fs::path path = fs::temp_directory_path() / ("plotvane_leaks_" + std::to_string(getpid()) + ".dxf");
    LeakDrawing() {
        std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n"
                               "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n"
                               "0\nCIRCLE\n8\n0\n10\n50\n20\n25\n40\n20\n"
                               "0\nTEXT\n8\n0\n10\n10\n20\n10\n40\n5\n1\nLeak\n"
                               "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n"
                               "93\n3\n10\n0\n20\n0\n10\n40\n20\n0\n10\n0\n20\n30\n97\n0\n75\n0\n76\n1\n98\n0\n"
                               "0\nENDSEC\n0\nEOF\n";
    }
    ~LeakDrawing() {
        std::error_code ec;
        fs::remove(path, ec);
    }
    // One conversion (sizes vary: the driver keeps nothing per image size
    // either); false when it made no image.
    bool Convert(int i) const {
        char buffer[kMessageCapacity * 2];
        std::snprintf(buffer, sizeof buffer, "%d;0;0;0", 64 + i % 5);
        GlobalHandle h = ConvertDrawing(path.string().c_str(), buffer, sizeof buffer, false, false);
        if (h) GlobalBlockFree(h);
        return h != nullptr;
    }
};
#endif

}  // namespace

TEST(Leaks, TwoHundredConversionsAddNothing) {
#ifndef PV_LEAK_CHECKED
    GTEST_SKIP() << "built without the leak checker";
#else
    const LeakDrawing drawing;
    bool converted = true;
    auto convert = [&](int i) { converted = drawing.Convert(i) && converted; };
    for (int i = 0; i < 5; ++i) convert(i);
    const size_t before = __sanitizer_get_current_allocated_bytes();
    for (int i = 0; i < 200; ++i) convert(i);
    const size_t after = __sanitizer_get_current_allocated_bytes();
    EXPECT_TRUE(converted);
    EXPECT_LE(after, before) << "allocated bytes grew by " << (after - before) << " over 200 conversions";
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(Leaks, ConversionsOnThreadsThatEndAddNothing) {
    // A host that converts on a new thread each time: every thread makes
    // the GL driver's screen and context of its own and gives them back when
    // it ends. After a few such threads, forty more (four at a time, three
    // conversions each) leave the allocated bytes as they were, but for what
    // the driver may set up once under load (96 bytes seen; a screen left
    // behind was some 43 KB a thread), and the leak checker finds nothing
    // unsuppressed.
#ifndef PV_LEAK_CHECKED
    GTEST_SKIP() << "built without the leak checker";
#else
    const LeakDrawing drawing;
    std::atomic<bool> converted{true};
    auto threads = [&](int count) {
        for (int round = 0; round < count; round += 4) {
            std::vector<std::thread> running;
            for (int t = 0; t < 4 && round + t < count; ++t)
                running.emplace_back([&, t] {
                    for (int i = 0; i < 3; ++i)
                        if (!drawing.Convert(t + i)) converted = false;
                });
            for (std::thread& r : running) r.join();
        }
    };
    threads(8);
    const size_t before = __sanitizer_get_current_allocated_bytes();
    threads(40);
    const size_t after = __sanitizer_get_current_allocated_bytes();
    EXPECT_TRUE(converted);
    EXPECT_LE(after, before + 1024) << "allocated bytes grew by " << (after - before) << " over 40 threads";
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
