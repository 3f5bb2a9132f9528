// Conversions running on several threads at once, as a viewer converting
// thumbnails does: each gives the image it gives alone.
#include "plugin/ConversionDriver.h"
#include "platform/GlobalMemory.h"
#include "platform/OffscreenContext.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Job {
    std::string path;
    bool dwg;
    std::string options;
};

// The packed DIB of one conversion, or an empty vector with the message.
std::vector<uint8_t> Convert(const Job& job, std::string* message = nullptr) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", job.options.c_str());
    GlobalHandle h = ConvertDrawing(job.path.c_str(), buffer, sizeof buffer, job.dwg, false);
    if (!h) {
        if (message) *message = buffer;
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(GlobalBlockLock(h));
    std::vector<uint8_t> dib(bytes, bytes + GlobalBlockSize(h));
    GlobalBlockUnlock(h);
    GlobalBlockFree(h);
    return dib;
}

// A drawing of texts, a hatch, circles and a block placed several times.
std::string MixedDxf(int variant) {
    std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n3\nB\n";
    s += "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n";
    s += "0\nTEXT\n8\n0\n10\n-2\n20\n-3\n30\n0\n40\n1\n1\nAbc\n";
    s += "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 6; ++i) {
        s += "0\nINSERT\n8\n0\n2\nB\n10\n" + std::to_string(i * 7 + variant) + "\n20\n" + std::to_string(i % 3 * 5) +
             "\n30\n0\n41\n" + std::to_string(1 + i % 2) + "\n42\n" + std::to_string(1 + i % 2) + "\n50\n" +
             std::to_string(i * 20) + "\n";
    }
    s += "0\nHATCH\n8\n0\n62\n" + std::to_string(1 + variant) +
         "\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n93\n3\n"
         "10\n0\n20\n12\n10\n20\n20\n12\n10\n10\n20\n20\n97\n0\n75\n0\n76\n1\n98\n0\n";
    s += "0\nTEXT\n8\n0\n10\n0\n20\n-6\n30\n0\n40\n2\n1\nPlotvane " + std::to_string(variant) + "\n";
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

// Thin lines all over the drawing, each group of them crossed by a small solid
// hatch: the lines go to the canvas's line layer and every hatch makes the
// layer upload the pixels under it to OpenGL first, so the conversion uploads
// pixels hundreds of times, each time between stencil fills.
std::string LinesUnderFillsDxf(int variant) {
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    auto n = [](int v) { return std::to_string(v); };
    for (int g = 0; g < 600; ++g) {
        const int gx = g % 30 * 20, gy = g / 30 * 20;
        for (int k = 0; k < 6; ++k)
            s += "0\nLINE\n8\n0\n62\n" + n(1 + (g + k + variant) % 7) + "\n10\n" + n(gx + k) + "\n20\n" + n(gy) +
                 "\n30\n0\n11\n" + n(gx + 19 - k) + "\n21\n" + n(gy + 19) + "\n31\n0\n";
        const int x0 = gx + 4, x1 = gx + 15, y0 = gy + 4, y1 = gy + 15;
        s += "0\nHATCH\n8\n0\n62\n" + n(1 + (g + variant) % 7) +
             "\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n93\n4\n"
             "10\n" + n(x0) + "\n20\n" + n(y0) + "\n10\n" + n(x1) + "\n20\n" + n(y0) + "\n10\n" + n(x1) + "\n20\n" +
             n(y1) + "\n10\n" + n(x0) + "\n20\n" + n(y1) + "\n97\n0\n75\n0\n76\n1\n98\n0\n";
    }
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace

TEST(Threads, ConcurrentConversionsGiveTheirSingleThreadImages) {
    const fs::path dir = fs::temp_directory_path() / ("pv_threads_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<Job> jobs;
    for (int v = 0; v < 3; ++v) {
        const fs::path p = dir / ("mixed" + std::to_string(v) + ".dxf");
        WriteFile(p, MixedDxf(v));
        jobs.push_back({p.string(), false, v == 1 ? "400;300;0;1" : ""});
    }
    // Uploads of the line layer on every thread at once, at different sizes.
    for (int v = 0; v < 3; ++v) {
        const fs::path p = dir / ("lines" + std::to_string(v) + ".dxf");
        WriteFile(p, LinesUnderFillsDxf(v));
        jobs.push_back({p.string(), false, std::to_string(1000 + 230 * v) + ";0;0;0"});
    }
    jobs.push_back({std::string(PV_SOURCE_DIR) + "/examples/sample.dxf", false, "640;0;0;0"});
    // Real drawings of both kinds, where the corpus is at hand.
    for (const char* name : {"dxf/qcad_entities.dxf", "dwg/lzx_my_sign.dwg", "dwg/alek_plan_yu4-6_e1.dwg",
                             "dwg/alek_plan_yu4-6_e2.dwg"}) {
        const fs::path p = fs::path(PV_CORPUS_DIR) / name;
        if (fs::exists(p)) jobs.push_back({p.string(), p.extension() == ".dwg", "800;0;0;0"});
    }

    std::vector<std::vector<uint8_t>> alone;
    for (const Job& job : jobs) {
        std::string message;
        alone.push_back(Convert(job, &message));
        ASSERT_FALSE(alone.back().empty()) << job.path << ": " << message;
    }

    constexpr int kThreads = 4, kRounds = 3;
    std::atomic<int> mismatches{0};
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (size_t k = 0; k < jobs.size(); ++k) {
                    // Each thread walks the drawings from another start, so that
                    // different drawings convert at the same time.
                    const size_t i = (k + size_t(t)) % jobs.size();
                    if (Convert(jobs[i]) != alone[i]) {
                        ++mismatches;
                        failures[size_t(t)] = jobs[i].path;
                    }
                }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0) << failures[0] << failures[1] << failures[2] << failures[3];
    fs::remove_all(dir);
}

// A thread that keeps a context (a viewer between two drawings of its own)
// holds no other thread's conversion back; its own drawing is still there
// when it reads it.
TEST(Threads, AHeldContextHoldsNoOtherConversionBack) {
    std::mutex m;
    std::condition_variable changed;
    bool held = false, converted = false, released = false;
    std::vector<uint8_t> pixels(8 * 8 * 3 + 8, 0);
    bool read = false;
    std::thread holder([&] {
        auto context = OffscreenContext::Create(8, 8);
        if (context) {
            glClearColor(0, 0, 1, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        {
            std::unique_lock<std::mutex> lock(m);
            held = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        if (context) read = context->ReadBgr24(pixels.data(), 24);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [&] { return held; });
    }
    std::vector<uint8_t> dib;
    std::thread converter([&] {
        dib = Convert({std::string(PV_SOURCE_DIR) + "/examples/sample.dxf", false, "320;0;0;0"});
        std::lock_guard<std::mutex> lock(m);
        converted = true;
        changed.notify_all();
    });
    bool inTime;
    {
        // Generous: the conversion takes a fraction of a second; only a
        // conversion waiting for the held context runs into it.
        std::unique_lock<std::mutex> lock(m);
        inTime = changed.wait_for(lock, std::chrono::seconds(120), [&] { return converted; });
        released = true;
        changed.notify_all();
    }
    converter.join();
    holder.join();
    EXPECT_TRUE(inTime) << "the conversion waited for the context of another thread";
    EXPECT_FALSE(dib.empty());
    ASSERT_TRUE(read);
    for (int i = 0; i < 8 * 8; ++i) {
        const size_t at = size_t(i / 8) * 24 + size_t(i % 8) * 3;
        ASSERT_EQ(pixels[at], 255) << i;  // blue, in BGR order
        ASSERT_EQ(pixels[at + 1], 0) << i;
        ASSERT_EQ(pixels[at + 2], 0) << i;
    }
}

// A context made while one of the thread's own is current hands the outer
// one back when it goes: the outer one's drawing goes on into its own image.
TEST(Threads, AnInnerContextGivesTheOuterOneBack) {
    auto outer = OffscreenContext::Create(4, 4);
    ASSERT_TRUE(outer);
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    {
        auto inner = OffscreenContext::Create(6, 6);
        ASSERT_TRUE(inner);
        glClearColor(0, 1, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<uint8_t> px(6 * 6 * 3 + 8, 0);
        ASSERT_TRUE(inner->ReadBgr24(px.data(), 20));
        EXPECT_EQ(px[1], 255);
        EXPECT_EQ(px[2], 0);
    }
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> px(4 * 4 * 3, 0);
    ASSERT_TRUE(outer->ReadBgr24(px.data(), 12));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(px[size_t(i) * 3], 255) << i;
        EXPECT_EQ(px[size_t(i) * 3 + 2], 0) << i;
    }
}
