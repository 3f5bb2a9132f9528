// The subsystem folders include each other in one direction only: each
// folder may include its own files and those of the folders below it
// (DEVELOPERS.md, "Include order"). The check reads every #include of the
// sources and names each one that runs upwards or sideways.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom up; folders of one rank may not include each other.
const std::map<std::string, int>& FolderRanks() {
    static const std::map<std::string, int> ranks = {
        {"include", 0},  {"resources", 0}, {"platform", 1}, {"render", 2}, {"entities", 3}, {"drawing", 4},
        {"dxf", 5},      {"dwg", 5},       {"view", 6},     {"plugin", 7}, {"cli", 8},     {"web", 8},
        {"api", 9},
        // Not layers of the library: nothing of it may include them.
        {"tests", 10},   {"bench", 10},    {"examples", 10}, {"python", 10},
    };
    return ranks;
}

// The folder a path below the root belongs to: its first component, or
// platform/<os> for the platform forms (which may use platform/ but not each other).
std::string FolderOf(const fs::path& relative) {
    auto it = relative.begin();
    if (it == relative.end()) return {};
    std::string first = it->string();
    if (first == "platform" && std::distance(relative.begin(), relative.end()) > 2) return first + "/" + (++it)->string();
    return first;
}

int RankOf(const std::string& folder) {
    const std::string top = folder.substr(0, folder.find('/'));
    auto it = FolderRanks().find(top);
    return it == FolderRanks().end() ? -1 : it->second;
}

bool Allowed(const std::string& from, const std::string& to) {
    if (from == to) return true;
    const int a = RankOf(from), b = RankOf(to);
    if (b < 0) return true;  // not one of ours
    if (from.rfind("platform/", 0) == 0 && to == "platform") return true;  // a platform form uses the shared headers
    return b < a;
}

// The name an #include line names ("..." or <...>); false for other lines.
bool IncludedName(const std::string& line, std::string& name) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return false;
    const size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
    if (end == std::string::npos || end == i + 1) return false;
    name = line.substr(i + 1, end - i - 1);
    return true;
}

// Every include of a library folder that the order forbids, as
// "file:line -> target" with paths relative to the root.
std::vector<std::string> IncludeViolations(const fs::path& root, size_t* includesSeen = nullptr) {
    std::vector<std::string> out;
    size_t seen = 0;
    for (const auto& entry : FolderRanks()) {
        if (entry.second >= 10) continue;
        const fs::path dir = root / entry.first;
        if (!fs::is_directory(dir)) continue;
        for (const auto& f : fs::recursive_directory_iterator(dir)) {
            if (!f.is_regular_file()) continue;
            const std::string ext = f.path().extension().string();
            if (ext != ".h" && ext != ".cpp" && ext != ".c" && ext != ".rc") continue;
            const fs::path rel = fs::relative(f.path(), root);
            const std::string from = FolderOf(rel);
            std::ifstream in(f.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::string name;
                if (!IncludedName(line, name)) continue;
                fs::path target;
                for (const fs::path& base : {f.path().parent_path(), root, root / "include"}) {
                    std::error_code ec;
                    if (fs::is_regular_file(base / name, ec)) {
                        target = fs::weakly_canonical(base / name);
                        break;
                    }
                }
                if (target.empty()) continue;  // a system or generated header
                const fs::path targetRel = fs::relative(target, fs::weakly_canonical(root));
                if (targetRel.empty() || *targetRel.begin() == "..") continue;
                ++seen;
                const std::string to = FolderOf(targetRel);
                if (!Allowed(from, to))
                    out.push_back(rel.generic_string() + ":" + std::to_string(n) + " -> " + targetRel.generic_string());
            }
        }
    }
    std::sort(out.begin(), out.end());
    if (includesSeen) *includesSeen = seen;
    return out;
}

class ScratchTree {
public:
    ScratchTree() {
        root_ = fs::temp_directory_path() / ("pv_include_order_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(root_);
    }
    ~ScratchTree() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

}  // namespace

TEST(IncludeOrder, NamesEveryIncludeAgainstTheOrder) {
    ScratchTree t;
    t.Write("include/api.h", "");
    t.Write("platform/Store.h", "");
    t.Write("platform/linux/Store.cpp", "#include \"platform/Store.h\"\n#include \"plugin/IniText.h\"\n");
    t.Write("platform/win/Other.cpp", "#include \"platform/linux/Store.cpp\"\n");
    t.Write("plugin/IniText.h", "#include <vector>\n#include \"platform/Store.h\"\n");
    t.Write("render/Canvas.h", "  #  include \"Extents.h\"\n#include \"entities/Obj.h\"\n");
    t.Write("render/Extents.h", "");
    t.Write("entities/Obj.h", "#include \"render/Canvas.h\"\n#include \"drawing/Db.h\"\n");
    t.Write("drawing/Db.h", "#include \"entities/Obj.h\"\n#include \"api.h\"\n");
    t.Write("dxf/Read.cpp", "#include \"drawing/Db.h\"\n#include \"dwg/Read.h\"\n");
    t.Write("dwg/Read.h", "#include \"view/Fit.h\"\n");
    t.Write("view/Fit.h", "#include <drawing/Db.h>\n");
    t.Write("cli/main.cpp", "#include \"view/Fit.h\"\n#include \"plugin/IniText.h\"\n#include \"tests/Helper.h\"\n");
    t.Write("tests/Helper.h", "#include \"cli/main.cpp\"\n");
    t.Write("render/Helper.cpp", "#include \"../tests/Helper.h\"\n#include \"missing/none.h\"\n");

    size_t seen = 0;
    EXPECT_EQ(IncludeViolations(t.Root(), &seen),
              (std::vector<std::string>{
                  "cli/main.cpp:3 -> tests/Helper.h",
                  "dwg/Read.h:1 -> view/Fit.h",
                  "dxf/Read.cpp:2 -> dwg/Read.h",
                  "entities/Obj.h:2 -> drawing/Db.h",
                  "platform/linux/Store.cpp:2 -> plugin/IniText.h",
                  "platform/win/Other.cpp:1 -> platform/linux/Store.cpp",
                  "render/Canvas.h:2 -> entities/Obj.h",
                  "render/Helper.cpp:1 -> tests/Helper.h",
              }));
    EXPECT_EQ(seen, 18u);
}

TEST(IncludeOrder, TheSourcesFollowTheOrder) {
    const fs::path root = PV_SOURCE_DIR;
    size_t seen = 0;
    const std::vector<std::string> violations = IncludeViolations(root, &seen);
    std::string list;
    for (const std::string& v : violations) list += v + "\n";
    EXPECT_TRUE(violations.empty()) << "includes against the folder order:\n" << list;
    // The sources were read: they include each other hundreds of times.
    EXPECT_GT(seen, 500u);
}
