// The search for files a drawing refers to by a stored path.
#include "drawing/ReferencedFile.h"

#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test runs against a real tree on disk: the host drawing in a folder of its own, one file a
// level above it, and entries that bear a drawing's name but are no regular file.
class ReferencedFileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's tree;
        // the remove_all below clears what an earlier run with the same id may have left.
        dir_ = fs::temp_directory_path() / ("plotvane_refs_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "host" / "sub");
        fs::create_directories(dir_ / "host" / "folder.dxf");
        // The folders have to exist by now, as an ofstream creates no directories. up.dxf lies in
        // dir_ itself, so only a path that climbs out of host reaches it.
        for (const char* name : {"host/host.dxf", "host/sub/part.dxf", "host/beside.dxf", "host/plan.dxf", "up.dxf"})
            std::ofstream(dir_ / name) << "0\nEOF\n";
        // The link resolves to something that exists but is no regular file, which the search must
        // report through notAFile and not as missing.
        fs::create_symlink("/dev/null", dir_ / "host" / "device.dxf");
        fs::create_symlink(dir_ / "host" / "beside.dxf", dir_ / "host" / "linked.dxf");
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::wstring Wide(const std::string& s) {
        std::wstring w;
        PathToWide(s, w);
        return w;
    }
    ReferencedFile Find(const std::string& stored) const {
        return FindReferencedFile(Wide(stored), Wide((dir_ / "host" / "host.dxf").string()));
    }

    fs::path dir_;
};

}  // namespace

TEST_F(ReferencedFileSearch, StoredPathThenHostFolderThenNameBeside) {
    struct Case {
        std::string stored;
        std::string expected;  // below dir_; empty: not found
        bool notAFile;
    };
    const std::string absolute = (dir_ / "up.dxf").string();
    const Case cases[] = {
        {absolute, "up.dxf", false},                          // as stored
        {"sub\\part.dxf", "host/sub/part.dxf", false},        // below the host's folder
        {".\\sub/part.dxf", "host/sub/part.dxf", false},
        {"..\\up.dxf", "up.dxf", false},                      // relative, upwards
        {"..\\elsewhere\\beside.dxf", "host/beside.dxf", false},  // its name beside the host
        {"C:\\Projects\\beside.dxf", "host/beside.dxf", false},   // a Windows path elsewhere
        {"\\\\server\\share\\beside.dxf", "host/beside.dxf", false},
        {(dir_ / "gone" / "beside.dxf").string(), "host/beside.dxf", false},
        {"PLAN.DXF", "host/plan.dxf", false},                 // another case
        {"linked.dxf", "host/linked.dxf", false},              // a link to a file
        {"folder.dxf", "", true},                              // a folder
        {"device.dxf", "", true},                              // a device
        {"missing.dxf", "", false},
        {"", "", false},
        {"..", "", true},                                      // the folder above
        {std::string(kMaxReferencedPath + 1, 'a'), "", false},
    };
    for (const Case& c : cases) {
        const ReferencedFile found = Find(c.stored);
        // Cut to 60 characters so that the overlong path does not flood a failure message.
        const std::string label = c.stored.substr(0, 60);
        if (c.expected.empty()) {
            EXPECT_TRUE(found.path.empty()) << label << " -> " << found.path;
        } else {
            // Compares the files themselves, so a result spelled with ".." still matches; with ec
            // a path that does not exist gives false instead of throwing.
            std::error_code ec;
            EXPECT_TRUE(fs::equivalent(found.path, dir_ / c.expected, ec)) << label << " -> " << found.path;
            // equivalent follows links, so linked.dxf would also pass as beside.dxf; the name
            // tells them apart and holds PLAN.DXF to the spelling on disk.
            EXPECT_EQ(found.path.filename(), fs::path(c.expected).filename()) << label;
        }
        EXPECT_EQ(found.notAFile, c.notAFile) << label;
    }
}
