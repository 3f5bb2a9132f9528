// What `cmake --install` and the .deb put on a system, and the manual page
// against the command's own --help.
#ifdef PV_CLI_FILE
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The command lives at the top of its build tree.
const fs::path kBuildDir = fs::path(PV_CLI_FILE).parent_path();

// A file that cannot be opened reads as an empty string, not an error, so a caller that depends on
// the content has to check for it.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Both output streams of the command go to `log`, which each call truncates, so a log reused by
// the next Shell holds the last command alone. The redirection binds to the last part of the line:
// in "cd x && cpack" it catches cpack's output, in a pipeline that of the final grep. The log's
// folder must exist, and its path may hold no single quote.
int Shell(const std::string& command, const fs::path& log) {
    // std::system returns a wait status, not the exit code: on Linux a command that exits with 2
    // gives 512 here, hence the decoding below. A shell ended by a signal becomes -1, which no
    // check for 0 accepts.
    const int status = std::system((command + " >'" + log.string() + "' 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests of one process
        // share the path, so the folder is emptied first in case an earlier one left something.
        dir_ = fs::temp_directory_path() / ("plotvane_install_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code remove_all reports instead of throwing, so a folder that cannot be
        // cleared does not fail a test that passed.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The files a system needs, below an installed prefix.
    void ExpectInstalled(const fs::path& prefix) {
        // EXPECT instead of ASSERT lists every missing file in one run. is_regular_file follows
        // symbolic links, so the library may be a link, but a dangling one fails.
        for (const char* file : {"bin/plotvane", "lib/libplotvane.so", "include/plotvane.h", "lib/pkgconfig/plotvane.pc",
                                 "share/man/man1/plotvane.1.gz", "share/thumbnailers/plotvane.thumbnailer",
                                 "share/doc/plotvane/copyright", "share/doc/plotvane/changelog.gz",
                                 "share/mime/packages/plotvane.xml"})
            EXPECT_TRUE(fs::is_regular_file(prefix / file)) << prefix / file;
        // The desktop fills in %s, %i and %o (size, input, output), so they have to reach the
        // installed file unexpanded.
        EXPECT_NE(Slurp(prefix / "share/thumbnailers/plotvane.thumbnailer").find("Exec=plotvane --thumbnail %s %i %o"),
                  std::string::npos);
        // The mask leaves just the owner's execute bit: a command installed as plain data would
        // pass the file check above and fail here.
        EXPECT_TRUE((fs::status(prefix / "bin/plotvane").permissions() & fs::perms::owner_exec) != fs::perms::none);
    }
    fs::path dir_;
};

// Collects each long option once, so two texts compare by the names they use and not by order or
// repetition. A name starts and ends with a letter: "--jobs=1" gives "--jobs", and a bare "--"
// gives nothing.
std::set<std::string> LongOptions(const std::string& text) {
    std::set<std::string> options;
    const std::regex option(R"(--[a-z][a-z-]*[a-z])");
    // The default-constructed `end` is the end-of-sequence iterator for any text.
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) options.insert(it->str());
    return options;
}

}  // namespace

TEST_F(InstallTest, InstallIntoAPrefixHoldsTheFilesAndAWorkingCommand) {
    if (!fs::exists(kBuildDir / "cmake_install.cmake")) GTEST_SKIP() << "no install script in " << kBuildDir;
    const fs::path prefix = dir_ / "prefix";
    // --prefix replaces the prefix chosen at configure time, so the install stays below the test's
    // folder and needs no special rights.
    ASSERT_EQ(Shell("cmake --install '" + kBuildDir.string() + "' --prefix '" + prefix.string() + "'", dir_ / "log"), 0)
        << Slurp(dir_ / "log");
    ExpectInstalled(prefix);
    // The installed command converts, and pkg-config finds the library where it is.
    ASSERT_EQ(Shell("'" + (prefix / "bin/plotvane").string() + "' '" PV_SOURCE_DIR "/examples/sample.dxf' -o '" +
                        (dir_ / "s.png").string() + "' --width 64",
                    dir_ / "log"),
              0)
        << Slurp(dir_ / "log");
    // file_size throws for a missing file, so this line fails the test both when no image was
    // written and when it is empty.
    EXPECT_GT(fs::file_size(dir_ / "s.png"), 0u);
    // pkg-config is optional on a machine; where its version cannot be asked, this part is left
    // out and the rest of the test still counts.
    if (Shell("pkg-config --version", dir_ / "log") == 0) {
        // PKG_CONFIG_PATH is searched before the default folders, so a plotvane.pc already on the
        // system does not answer in place of the one just installed.
        ASSERT_EQ(Shell("PKG_CONFIG_PATH='" + (prefix / "lib/pkgconfig").string() + "' pkg-config --libs --cflags plotvane",
                        dir_ / "flags"),
                  0);
        const std::string flags = Slurp(dir_ / "flags");
        EXPECT_NE(flags.find("-lplotvane"), std::string::npos) << flags;
        // The flags have to name the temporary prefix: a .pc file with the configure-time prefix
        // written into it would send compilers to the wrong folder.
        EXPECT_NE(flags.find(prefix.string()), std::string::npos) << flags;
    }
}

// Installed to /usr/local, the Python module goes where Debian's python3
// looks below that prefix, lib/python3.X/dist-packages, not the system's
// lib/python3/dist-packages the package uses.
TEST_F(InstallTest, ThePythonModuleGoesWherePythonLooksBelowUsrLocal) {
    if (!fs::exists(kBuildDir / "cmake_install.cmake")) GTEST_SKIP() << "no install script in " << kBuildDir;
    if (!fs::exists(kBuildDir / "python")) GTEST_SKIP() << "no Python module in this build";
    const fs::path root = dir_ / "root";
    // DESTDIR is put in front of the absolute install paths, so the install rules see /usr/local
    // as the prefix while the files land in root/usr/local.
    ASSERT_EQ(Shell("DESTDIR='" + root.string() + "' cmake --install '" + kBuildDir.string() + "' --prefix /usr/local",
                    dir_ / "log"),
              0)
        << Slurp(dir_ / "log");
    // The module's full name carries the interpreter's version and platform, so it is found by its
    // start; rfind(text, 0) == 0 means "begins with". Exactly one may turn up: a second copy in
    // another folder fails as well.
    std::vector<fs::path> modules;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().rfind("plotvane.cpython", 0) == 0) modules.push_back(e.path());
    ASSERT_EQ(modules.size(), 1u);
    // Turns the place below the root into the path a real install would have:
    // root/usr/local/lib/python3.11/dist-packages becomes /usr/local/lib/python3.11/dist-packages.
    const std::string folder = "/" + fs::relative(modules[0].parent_path(), root).string();
    // The dot after python3 matters: it rejects the unversioned lib/python3/dist-packages.
    EXPECT_EQ(folder.rfind("/usr/local/lib/python3.", 0), 0u) << folder;
    // The system's interpreter searches that folder.
    EXPECT_EQ(Shell("/usr/bin/python3 -c 'import sys; sys.exit(0 if \"" + folder + "\" in sys.path else 1)'", dir_ / "log"), 0)
        << folder;
}

TEST_F(InstallTest, DebPackageHoldsTheFiles) {
    if (!fs::exists(kBuildDir / "CPackConfig.cmake")) GTEST_SKIP() << "no CPack configuration";
    if (Shell("dpkg-deb --version", dir_ / "log") != 0) GTEST_SKIP() << "no dpkg-deb";
    // -B puts the package and cpack's working folder below the test's folder, so the build tree
    // gets no packages from the test.
    ASSERT_EQ(Shell("cd '" + dir_.string() + "' && cpack --config '" + (kBuildDir / "CPackConfig.cmake").string() +
                        "' -B '" + (dir_ / "deb").string() + "'",
                    dir_ / "log"),
              0)
        << Slurp(dir_ / "log");
    // The package's file name depends on its version and architecture, so it is found by
    // extension. The iterator does not descend, which leaves out copies in cpack's working folder;
    // a path still empty means nothing was built.
    fs::path deb;
    for (const auto& e : fs::directory_iterator(dir_ / "deb"))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty());
    // -x merely unpacks the files: no maintainer script runs and no package database is touched.
    // The next test covers a real installation.
    ASSERT_EQ(Shell("dpkg -x '" + deb.string() + "' '" + (dir_ / "root").string() + "'", dir_ / "log"), 0)
        << Slurp(dir_ / "log");
    ExpectInstalled(dir_ / "root/usr");
    // Asked for several fields, dpkg-deb prints "Name: value" lines, which the search for
    // "Package: plotvane" relies on. Asked for one field, as in the next test, it prints the bare
    // value.
    ASSERT_EQ(Shell("dpkg-deb -f '" + deb.string() + "' Package Version Depends", dir_ / "fields"), 0);
    const std::string fields = Slurp(dir_ / "fields");
    EXPECT_NE(fields.find("Package: plotvane"), std::string::npos) << fields;
    // The dependencies are the libraries the binaries link.
    for (const char* library : {"libosmesa6", "libcairo2", "libjpeg62-turbo", "libtiff6", "libwebp7",
                                "libc6", "fonts-liberation2"})
        EXPECT_NE(fields.find(library), std::string::npos) << library << "\n" << fields;
}

// The package as a system takes it: installed into a root of its own (its
// own package database, so the machine is left alone), its files in place
// and the command working, then removed and purged without a file left.
TEST_F(InstallTest, DebPackageInstallsAndRemovesCleanly) {
    if (!fs::exists(kBuildDir / "CPackConfig.cmake")) GTEST_SKIP() << "no CPack configuration";
    if (Shell("dpkg --version", dir_ / "log") != 0) GTEST_SKIP() << "no dpkg";
    ASSERT_EQ(Shell("cd '" + dir_.string() + "' && cpack --config '" + (kBuildDir / "CPackConfig.cmake").string() +
                        "' -B '" + (dir_ / "deb").string() + "'",
                    dir_ / "log"),
              0)
        << Slurp(dir_ / "log");
    fs::path deb;
    for (const auto& e : fs::directory_iterator(dir_ / "deb"))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty());
    // Every dependency is a package this system has (the root's own
    // database is empty, so dpkg is told to go on without them there).
    ASSERT_EQ(Shell("dpkg-deb -f '" + deb.string() + "' Depends", dir_ / "depends"), 0);
    // The list is cut at commas, and each piece is reduced to a bare package name. "libc6 (>=
    // 2.36), libcairo2" has its first comma at 15, giving "libc6"; the next piece starts at 16
    // with a space, which is dropped, giving "libcairo2". Of alternatives written "a | b" the
    // first is looked up.
    std::string depends = Slurp(dir_ / "depends");
    // Each name is asked for directly, then, if that fails, among what installed packages provide.
    // The second pattern wants a space or comma before the name and a separator or line end after
    // it, so "libfoo" is not satisfied by "libfoo2".
    for (size_t at = 0; at < depends.size();) {
        const size_t end = std::min(depends.find(',', at), depends.size());
        std::string name = depends.substr(at, end - at);
        name = name.substr(name.find_first_not_of(' '));
        name = name.substr(0, name.find_first_of(" \n("));
        // A virtual package (python3-numpy-abi9) is one an installed package provides.
        EXPECT_TRUE(Shell("dpkg-query -W -f='${Status}' " + name + " | grep -q 'install ok installed'", dir_ / "q") == 0 ||
                    Shell("dpkg-query -W -f='${Status} ${Provides}\\n' | grep '^install ok installed' | grep -qE '[ ,]" +
                              name + "([ ,(]|$)'",
                          dir_ / "q") == 0)
            << name;
        at = end + 1;
    }
    const fs::path root = dir_ / "root";
    // dpkg expects these folders and a status file in the root it is given. The empty status file
    // stands for a system with no packages.
    fs::create_directories(root / "var/lib/dpkg/updates");
    fs::create_directories(root / "var/lib/dpkg/info");
    std::ofstream(root / "var/lib/dpkg/status").flush();
    // Missing dependencies become warnings, maintainer scripts run without a chroot (this root has
    // no shell to run them), and an ordinary user may install. The trailing space separates the
    // action each caller appends.
    const std::string dpkg = "dpkg --root='" + root.string() + "' --force-depends --force-script-chrootless --force-not-root ";
    ASSERT_EQ(Shell(dpkg + "-i '" + deb.string() + "'", dir_ / "log"), 0) << Slurp(dir_ / "log");
    ExpectInstalled(root / "usr");
    ASSERT_EQ(Shell(dpkg + "-s plotvane", dir_ / "status"), 0);
    // A package that was unpacked but failed to configure has another status, so this asks for a
    // finished installation.
    EXPECT_NE(Slurp(dir_ / "status").find("Status: install ok installed"), std::string::npos);
    // The command runs outside any chroot and so uses the machine's own system libraries, which is
    // why the dependencies were checked against the machine first.
    ASSERT_EQ(Shell("'" + (root / "usr/bin/plotvane").string() + "' '" PV_SOURCE_DIR "/examples/sample.dxf' -o '" +
                        (dir_ / "s.png").string() + "' --width 64",
                    dir_ / "log"),
              0)
        << Slurp(dir_ / "log");
    // The Python module, when the package has it, imports and renders with the package's library.
    const fs::path modules = root / "usr/lib/python3/dist-packages";
    if (fs::is_directory(modules)) {
        // The array's shape is height, width, channels. The height follows from the drawing and is
        // left open; the width asked for and three channels are fixed. A failed assert makes
        // python3 exit with a nonzero status.
        EXPECT_EQ(Shell("LD_LIBRARY_PATH='" + (root / "usr/lib").string() + "' PYTHONPATH='" + modules.string() +
                            "' /usr/bin/python3 -c \"import plotvane; assert plotvane.render('" PV_SOURCE_DIR
                            "/examples/sample.dxf', width=64).shape[1:] == (64, 3)\"",
                        dir_ / "log"),
                  0)
            << Slurp(dir_ / "log");
    }
    // Purging also drops configuration files and the package's record, which a plain removal may
    // keep.
    ASSERT_EQ(Shell(dpkg + "--purge plotvane", dir_ / "log"), 0) << Slurp(dir_ / "log");
    // Counts everything but folders below usr. dpkg may have removed usr itself, and iterating
    // over a missing folder would throw. The root's var is not searched, since dpkg's own database
    // stays there.
    size_t left = 0;
    if (fs::exists(root / "usr"))
        for (const auto& e : fs::recursive_directory_iterator(root / "usr")) left += !e.is_directory();
    EXPECT_EQ(left, 0u) << "files stayed after the removal";
    // With its record gone, dpkg no longer knows the package and the status query has to fail.
    EXPECT_NE(Shell(dpkg + "-s plotvane", dir_ / "status"), 0) << Slurp(dir_ / "status");
}

// Lintian, where it is installed, finds no error in the package.
TEST_F(InstallTest, LintianFindsNoErrors) {
    if (!fs::exists(kBuildDir / "CPackConfig.cmake")) GTEST_SKIP() << "no CPack configuration";
    if (Shell("lintian --version", dir_ / "log") != 0) GTEST_SKIP() << "no lintian";
    ASSERT_EQ(Shell("cd '" + dir_.string() + "' && cpack --config '" + (kBuildDir / "CPackConfig.cmake").string() +
                        "' -B '" + (dir_ / "deb").string() + "'",
                    dir_ / "log"),
              0)
        << Slurp(dir_ / "log");
    // The exit status is ignored, and the report is judged instead. The limit of 0 keeps repeated
    // tags from being cut off, and the *.deb stands outside the quotes so that the shell expands
    // it.
    Shell("lintian --tag-display-limit 0 '" + (dir_ / "deb").string() + "'/*.deb", dir_ / "lintian");
    const std::string report = Slurp(dir_ / "lintian");
    // Errors are lines that start with "E: ". This search needs a newline before one, so the next
    // check covers an error on the very first line.
    EXPECT_EQ(report.find("\nE: "), std::string::npos) << report;
    EXPECT_NE(report.rfind("E: ", 0), 0u) << report;
}

// Every option of --help is in the manual page and the page names no other,
// and both list the same exit statuses.
TEST(ManualPage, AgreesWithHelp) {
    const fs::path dir = fs::temp_directory_path() / ("plotvane_man_" + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_EQ(Shell("'" PV_CLI_FILE "' --help", dir / "help"), 0);
    // Read into memory before the folder goes, since nothing is left on disk afterwards.
    const std::string help = Slurp(dir / "help");
    fs::remove_all(dir);
    std::string page = Slurp(PV_SOURCE_DIR "/packaging/plotvane.1");
    ASSERT_FALSE(page.empty());
    // roff writes a minus as "\-".
    for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
    // Comparing whole sets catches both an option missing from the page and one the command does
    // not have. It depends on the replacement above: "\-\-width" would not match as an option.
    EXPECT_EQ(LongOptions(page), LongOptions(help));

    // A help line "  3  some words" and the page's ".TP", ".B 3", "some words" both become "3 some
    // words", so number and wording must agree. Just the first line of each description is
    // compared. A match stops before the newline, leaving it for the next help line to start with.
    const std::regex helpStatus(R"(\n  (\d+) +([^\n]+))"), pageStatus(R"(\.TP\n\.B (\d+)\n([^\n]+))");
    std::set<std::string> inHelp, inPage;
    for (std::sregex_iterator it(help.begin(), help.end(), helpStatus), end; it != end; ++it)
        inHelp.insert((*it)[1].str() + " " + (*it)[2].str());
    for (std::sregex_iterator it(page.begin(), page.end(), pageStatus), end; it != end; ++it)
        inPage.insert((*it)[1].str() + " " + (*it)[2].str());
    // Two empty sets would be equal, so a changed layout that the patterns no longer match has to
    // fail here.
    EXPECT_GE(inHelp.size(), 10u);
    EXPECT_EQ(inPage, inHelp);
}
#endif
