// DXF inputs under tests/fuzz/regressions/ (*.dxf) that once made a
// conversion fault, hang or take memory without bound. Each goes through the
// driver as the plug-in runs it; the conversion of the sample drawing after
// it shows the library ready for the next call.
#include "plugin/ConversionDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Converts at a small size; true when an image came back. `message` gets the buffer's text.
bool Convert(const std::string& path, std::string& message) {
    char buffer[kMessageCapacity] = "w=120;h=90;";
    GlobalHandle dib = ConvertDrawing(path.c_str(), buffer, sizeof buffer, false, false);
    message = buffer;
    if (!dib) return false;
    const bool sized = GlobalBlockSize(dib) > 40;
    GlobalBlockFree(dib);
    return sized;
}

}  // namespace

TEST(DxfRegressions, FuzzFindingsFailCleanly) {
    const std::filesystem::path dir = std::filesystem::path(PV_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
    std::vector<std::filesystem::path> inputs;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".dxf") inputs.push_back(e.path());
    ASSERT_FALSE(inputs.empty());
    const std::string sample = std::string(PV_SOURCE_DIR) + "/examples/sample.dxf";
    for (const auto& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        std::string message;
        if (Convert(path.string(), message)) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_TRUE(message == "Error reading DXF file!" || message == "Error generating image from DXF file!")
                << message;
        }
        EXPECT_TRUE(Convert(sample, message));
        EXPECT_EQ(message, "");
    }
}
