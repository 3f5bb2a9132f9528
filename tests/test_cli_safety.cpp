// Nothing a run of the command fails at or is stopped in destroys a file or
// leaves one half-written: writes through temporary files, refused targets,
// interrupts, the copy of standard input, names that clash in one batch.
#include "tests/CliHarness.h"
#ifdef PV_CLI_FILE

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <thread>

// POSIX leaves this declaration to the program. Handing it to posix_spawn gives the child the
// test's environment, including a TMPDIR set just before.
extern char** environ;

namespace {

using namespace clitest;

// Adds a way to start the command without waiting for it, for tests that have to send a signal
// while it runs.
class CliSafetyTest : public CliHarness {
protected:
    // Files of the folder whose names start with a dot: the temporary files.
    size_t Hidden(const fs::path& folder) {
        // Looks at the folder itself, not at those below it.
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string()[0] == '.';
        return n;
    }
    // Starts the command in the test's folder; its stderr goes to `errFile`.
    pid_t Start(const std::vector<std::string>& args, const fs::path& errFile, const fs::path& inFile = {}) {
        // These actions run in the child in the order added, before the command starts; the test's
        // own descriptors stay as they are. Standard output is dropped.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Without an input file the child keeps the test's standard input. Opening a FIFO here
        // blocks until something opens it for writing, and Start may not return before that.
        if (!inFile.empty()) posix_spawn_file_actions_addopen(&actions, 0, inFile.c_str(), O_RDONLY, 0);
        std::vector<std::string> all{PV_CLI_FILE};
        all.insert(all.end(), args.begin(), args.end());
        // argv points into the strings of `all`, so `all` must not change once this loop has run
        // and has to live until the spawn is done. The list ends with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        // The child inherits the working folder, so the test moves there for the spawn and back
        // again. This affects the whole process: another thread must not use relative paths
        // meanwhile.
        const std::string old = fs::current_path();
        fs::current_path(dir_);
        pid_t pid = -1;
        posix_spawn(&pid, PV_CLI_FILE, &actions, nullptr, argv.data(), environ);
        fs::current_path(old);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // A child killed by a signal gives -1. Tests that expect 130 or 143 therefore demand that the
    // command caught the signal, cleaned up and exited by itself.
    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A drawing that takes a while to draw: many short lines.
std::string BusyDxf(int lines) {
    std::string dxf = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < lines; ++i) {
        const int x = (i * 37) % 1000, y = (i * 91) % 700;
        dxf += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(x) + "\n 20\n" + std::to_string(y) + "\n 11\n" +
               std::to_string(x + 13) + "\n 21\n" + std::to_string(y + 7) + "\n";
    }
    return dxf + "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace

TEST_F(CliSafetyTest, RefusedTargetsStayAsTheyWere) {
    // As a user who may not write them (root may write anything: the test
    // then runs the command as nobody).
    const bool root = geteuid() == 0;
    // 65534 is the usual id of nobody. Clearing the supplementary groups keeps root's groups from
    // granting access after the switch.
    if (root) wrapper_ = "setpriv --reuid=65534 --regid=65534 --clear-groups --";
    // The folder has to be writable for everyone. A rename can replace a read-only file in a
    // writable folder, so these refusals show that the command respects the target's own
    // permissions.
    fs::permissions(dir_, fs::perms::all);
    Write("a.dxf", kLayersDxf);
    const std::string old = "an image that was there";
    for (const char* name : {"readonly.png", "readonly.svg"}) {
        Write(name, old);
        // Makes the file belong to the user the command runs as, so its mode alone forbids
        // writing. The "(void)!" quiets the warning about an unused result.
        if (root) (void)!chown((dir_ / name).c_str(), 65534, 65534);
        fs::permissions(dir_ / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    if (root) {
        // A second kind of refusal, a file owned by someone else, needs two users and so can be
        // set up by root alone.
        Write("other.png", old);  // root's, read only for the others
        fs::permissions(dir_ / "other.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    }
    // Folders where the outputs would go: a.png, a.pdf.
    fs::create_directory(dir_ / "a.png");
    fs::create_directory(dir_ / "a.pdf");
    const std::vector<std::string> runs{"-o readonly.png", "-o readonly.svg", "", "--format pdf"};
    const std::vector<std::string> targets{"readonly.png", "readonly.svg", "a.png", "a.pdf"};
    // runs[i] writes to targets[i]. As root there is one round more, i = 4, for other.png.
    for (size_t i = 0; i < runs.size() + (root ? 1 : 0); ++i) {
        const std::string run = i < runs.size() ? runs[i] : "-o other.png";
        const std::string target = i < runs.size() ? targets[i] : "other.png";
        std::string out, err;
        // Status 11 stands for an output that could not be written.
        EXPECT_EQ(Run("a.dxf " + run + " --width 100", out, err), 11) << run << "\n" << err;
        // a.png and a.pdf are the folders; no other target starts with an "a".
        const bool folder = target[0] == 'a';
        EXPECT_NE(err.find(folder ? "Is a directory" : "Permission denied"), std::string::npos) << run << "\n" << err;
        if (folder) {
            EXPECT_TRUE(fs::is_directory(dir_ / target)) << target;
        } else {
            EXPECT_EQ(Slurp(dir_ / target), old) << target;
        }
    }
    EXPECT_EQ(Hidden(dir_), 0u);
    // A target that may be written is replaced whole, keeping its mode.
    Write("mine.png", old);
    if (root) (void)!chown((dir_ / "mine.png").c_str(), 65534, 65534);
    // Mode 0640 is unlike the 0644 a new file commonly gets, so finding it again below shows that
    // the replacement took over the old file's mode.
    fs::permissions(dir_ / "mine.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string out, err;
    ASSERT_EQ(Run("a.dxf -o mine.png --width 100", out, err), 0) << err;
    Png png;
    ASSERT_TRUE(ReadPng(Slurp(dir_ / "mine.png"), png));
    EXPECT_EQ(png.width, 100u);
    EXPECT_EQ(fs::status(dir_ / "mine.png").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Hidden(dir_), 0u);
}

TEST_F(CliSafetyTest, VectorOutputsFailLikeImages) {
    Write("text.dxf", "just some words\n");
    // The inputs' names promise a drawing their content does not hold. This one is a PNG signature
    // padded with zeros under a .dwg name, so the message has to come from reading the bytes.
    std::string png = "\x89PNG\r\n\x1a\n";
    png.resize(64, '\0');
    Write("picture.dwg", png);
    Write("r12.dwg", std::string("AC1009") + std::string(200, '\0'));
    // Ends inside a LINE, after a group code whose value is missing.
    Write("cut.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n");
    Write("empty.dxf", kEmptyDxf);
    fs::create_directory(dir_ / "folder.dxf");
    struct Case {
        const char* input;
        int status;
        const char* message;
    } cases[] = {
        {"missing.dxf", 3, "no such file"},
        {"folder.dxf", 5, "is a folder"},
        {"text.dxf", 6, "not a DXF or DWG file"},
        {"picture.dwg", 6, "a PNG image"},
        {"r12.dwg", 7, "R12"},
        {"cut.dxf", 8, "Error reading DXF file!"},
        {"empty.dxf", 9, "nothing to draw"},
    };
    for (const Case& c : cases) {
        // The same failure has to give the same status and message for vector and image outputs
        // alike.
        for (const char* ext : {"svg", "pdf", "png"}) {
            std::string out, err;
            const std::string output = std::string("out.") + ext;
            EXPECT_EQ(Run(std::string(c.input) + " -o " + output, out, err), c.status) << c.input << " " << ext;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.input << " " << ext << "\n" << err;
            // Nothing existed under this name before, so even an empty file would be something the
            // failed run left.
            EXPECT_FALSE(fs::exists(dir_ / output)) << c.input << " " << ext;
        }
    }
    EXPECT_EQ(Hidden(dir_), 0u);
}

TEST_F(CliSafetyTest, VectorFilesForManyInputsGoIntoAFolder) {
    Write("a.dxf", kLayersDxf);
    Write("sub/b.dxf", kLayersDxf);
    std::string out, err;
    // The test does not create "vec", so the command has to. The outputs lie flat in it: sub/b.dxf
    // becomes vec/b.svg, not vec/sub/b.svg.
    ASSERT_EQ(Run("a.dxf sub/b.dxf --output-dir vec --format svg", out, err), 0) << err;
    EXPECT_NE(Slurp(dir_ / "vec/a.svg").find("<svg"), std::string::npos);
    EXPECT_NE(Slurp(dir_ / "vec/b.svg").find("<svg"), std::string::npos);
    ASSERT_EQ(Run("-r sub -o pdfs/ --format pdf", out, err), 0) << err;
    EXPECT_EQ(Slurp(dir_ / "pdfs/b.pdf").substr(0, 5), "%PDF-");
    // Standard input converts to vectors as well.
    ASSERT_EQ(Run("- -o stdin.svg", out, err, (dir_ / "a.dxf").string()), 0) << err;
    EXPECT_NE(Slurp(dir_ / "stdin.svg").find("<svg"), std::string::npos);
}

TEST_F(CliSafetyTest, TransparentVectorFilesHaveNoBackground) {
    Write("a.dxf", kLayersDxf);
    std::string out, err;
    ASSERT_EQ(Run("a.dxf -o plain.svg --background '#204060'", out, err), 0) << err;
    ASSERT_EQ(Run("a.dxf -o clear.svg --background '#204060' --transparent", out, err), 0) << err;
    // The background is one rectangle of its colour over the page.
    const std::string plain = Slurp(dir_ / "plain.svg"), clear = Slurp(dir_ / "clear.svg");
    // Colours in the SVG are percentages: the red part 0x20 is 32, and 32 / 255 is 12.549%, so the
    // background shows as "rgb(12.5".
    EXPECT_NE(plain.find("rgb(12.5"), std::string::npos) << plain.substr(0, 600);
    EXPECT_EQ(clear.find("rgb(12.5"), std::string::npos);
    // Guards against a page that lacks the background because it lacks everything.
    EXPECT_NE(clear.find("<path"), std::string::npos);
    // A format without transparency refuses it.
    EXPECT_EQ(Run("a.dxf -o x.bmp --transparent", out, err), 2);
    EXPECT_NE(err.find("--transparent"), std::string::npos) << err;
}

TEST_F(CliSafetyTest, ClashingNamesInOneBatchKeepEveryImage) {
    Write("a.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n");  // fails
    Write("a.dwg", kLayersDxf);  // a DXF file by its content: it converts
    std::string out, err;
    // Both inputs would write a.png, so each gets its full name with .png added. This holds
    // although a.dxf fails: the short name is not given to the one that converts.
    EXPECT_EQ(Run("a.dxf a.dwg --width 50", out, err), 1) << err;
    EXPECT_TRUE(fs::exists(dir_ / "a.dwg.png")) << err;
    EXPECT_FALSE(fs::exists(dir_ / "a.png"));
    Write("a.dxf", kLayersDxf);
    ASSERT_EQ(Run("a.dxf a.dwg --width 50 -o out/", out, err), 0) << err;
    EXPECT_TRUE(fs::exists(dir_ / "out/a.dxf.png"));
    EXPECT_TRUE(fs::exists(dir_ / "out/a.dwg.png"));
    // One input given twice is converted once.
    ASSERT_EQ(Run("a.dxf a.dxf --width 50", out, err), 1);
    EXPECT_TRUE(fs::exists(dir_ / "a.png"));
    EXPECT_NE(err.find("skipped"), std::string::npos) << err;
}

TEST_F(CliSafetyTest, InterruptedBatchesLeaveOnlyWholeImages) {
    const std::string busy = BusyDxf(60000);
    const int inputs = 40;
    std::vector<std::string> names;
    for (int i = 0; i < inputs; ++i) {
        names.push_back("d" + std::to_string(i) + ".dxf");
        Write(names.back(), busy);
    }
    // The statuses follow the shell's custom of 128 plus the signal's number: SIGINT is 2, giving
    // 130, and SIGTERM is 15, giving 143.
    struct Round {
        int signal;
        int status;
        bool rerun;  // the images of an earlier run are there
    } rounds[] = {{SIGINT, 130, false}, {SIGTERM, 143, false}, {SIGTERM, 143, true}, {SIGINT, 130, true}};
    for (const Round& r : rounds) {
        std::error_code ec;
        fs::remove_all(dir_ / "img", ec);
        fs::create_directory(dir_ / "img");
        std::vector<std::string> args = names;
        // Three jobs mean that several images can be half-way when the signal arrives, which is
        // the state that might leave partial files.
        for (const char* a : {"-o", "img/", "-j", "3", "--width", "1200", "-v"}) args.push_back(a);
        if (r.rerun) {
            // A whole first run, whose images the interrupted one must not spoil.
            ASSERT_EQ(Wait(Start(args, dir_ / "first.err")), 0) << Slurp(dir_ / "first.err");
        }
        const pid_t pid = Start(args, dir_ / "run.err");
        ASSERT_GT(pid, 0);
        // Wait until the run is under way: two of its images written (-v
        // says so), and many more to go.
        for (int i = 0; i < 1000 && Count(Slurp(dir_ / "run.err"), " kB\n") < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The wait above gives up after 1000 rounds of 5 ms. The signal is sent even then, and the
        // checks on `written` below tell if it came too early or too late.
        kill(pid, r.signal);
        EXPECT_EQ(Wait(pid), r.status);
        const std::string err = Slurp(dir_ / "run.err");
        const size_t at = err.find("interrupted: ");
        ASSERT_NE(at, std::string::npos) << err;
        // 13 is the length of "interrupted: ", so "interrupted: 7 of 40 written" yields 7.
        const size_t written = std::stoul(err.substr(at + 13));
        EXPECT_NE(err.find(" of " + std::to_string(inputs) + " written"), std::string::npos) << err;
        size_t images = 0;
        for (const auto& e : fs::directory_iterator(dir_ / "img")) {
            const std::string name = e.path().filename().string();
            EXPECT_NE(name[0], '.') << "a temporary file stayed: " << name;
            if (e.path().extension() != ".png") continue;
            ++images;
            Png png;
            // Decoding the image is the real test: a file cut short would still exist under its
            // final name.
            EXPECT_TRUE(ReadPng(Slurp(e.path()), png)) << name << " is not a whole PNG";
            EXPECT_EQ(png.width, 1200u) << name;
        }
        // In a fresh folder the images must match the number the command reported. After a full
        // first run all 40 must still be there and whole, whether replaced or not yet reached.
        EXPECT_EQ(images, r.rerun ? size_t(inputs) : written) << err;
        // Together these bounds show that the signal landed in the middle of the batch; otherwise
        // the checks above would prove little.
        EXPECT_GE(written, 2u) << err;
        EXPECT_LT(written, size_t(inputs)) << "the run ended before the signal";
    }
}

TEST_F(CliSafetyTest, TheCopyOfStandardInputIsPrivateAndRemoved) {
    const fs::path tmp = dir_ / "tmp";
    fs::create_directory(tmp);
    const fs::path fifo = dir_ / "input";
    // A FIFO lets the test hold the command in the middle of reading: the input does not end while
    // the writing end is open.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Has to come before Start, since the child gets the environment as it is at the spawn. The
    // folder starts empty, so whatever appears in it is the command's.
    setenv("TMPDIR", tmp.c_str(), 1);
    // The reader opens the pipe; the command then waits for the rest of its input.
    int writer = -1;
    // Opening either end of a FIFO waits for the other, so the writing end needs its own thread
    // while Start opens the reading end. `writer` may be read after the join.
    std::thread opener([&] { writer = open(fifo.c_str(), O_WRONLY); });
    const pid_t pid = Start({"-", "-o", "out.png"}, dir_ / "run.err", fifo);
    opener.join();
    unsetenv("TMPDIR");
    ASSERT_GE(writer, 0);
    // 40 bytes are an unfinished drawing, so the command cannot be done with its input when the
    // copy is looked for.
    const std::string part = std::string(kLayersDxf).substr(0, 40);
    ASSERT_EQ(write(writer, part.data(), part.size()), ssize_t(part.size()));
    fs::path copy;
    // Looks for the copy for up to 3 seconds, 300 times 10 ms, because the command makes it in its
    // own time.
    for (int i = 0; i < 300 && copy.empty(); ++i) {
        for (const auto& e : fs::directory_iterator(tmp)) copy = e.path();
        if (copy.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(copy.empty()) << "no copy of standard input was made";
    // Mode 0600: other users of a shared temporary folder must not read a drawing passed through
    // standard input.
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 143);
    // Closed after the command has ended: closing it earlier would end the input, and the run
    // could go on to draw instead of being interrupted.
    close(writer);
    EXPECT_TRUE(fs::is_empty(tmp)) << "the copy stayed";
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}
TEST_F(CliSafetyTest, DamagedFilesOfKnownReleasesAreNotReadableDrawings) {
    // Release 7 is for releases the reader does not know; a damaged file of
    // a release it reads is a drawing that could not be read (8).
    Write("bare2007.dwg", std::string("AC1021") + std::string(2000, '\0'));
    Write("bare2004.dwg", std::string("AC1018") + std::string(2000, '\0'));
    std::vector<std::string> inputs{"bare2007.dwg", "bare2004.dwg"};
    const fs::path corpus = fs::path(PV_CORPUS_DIR) / "dwg";
    // Real drawings cut in half join the list where the corpus has them; without it the two
    // made-up files still test the rule.
    for (const char* name : {"tt_finish_r2007.dwg", "lzx_my_sign.dwg"}) {
        if (!fs::exists(corpus / name)) continue;
        const std::string bytes = Slurp(corpus / name);
        inputs.push_back(std::string("cut_") + name);
        Write(inputs.back(), bytes.substr(0, bytes.size() / 2));
    }
    for (const std::string& in : inputs) {
        for (const char* ext : {".png", ".svg"}) {
            std::string out, err;
            EXPECT_EQ(Run(in + " -o out" + ext, out, err), 8) << in << "\n" << err;
            EXPECT_NE(err.find("is damaged or cut short"), std::string::npos) << in << "\n" << err;
            // The wording must not blame the release either, since that would send the user off to
            // convert a file that is simply broken.
            EXPECT_EQ(err.find("not supported"), std::string::npos) << in << "\n" << err;
        }
    }
    std::string out, err;
    // The counterpart: the same kind of zero-filled file, but with the mark of a release that is
    // not read, has to give 7 and not 8.
    Write("r12.dwg", std::string("AC1009") + std::string(200, '\0'));
    EXPECT_EQ(Run("r12.dwg", out, err), 7) << err;
}
#endif
