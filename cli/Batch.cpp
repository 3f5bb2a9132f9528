/*
 * Runs a batch of conversions from request to exit status. RunBatch settles where outputs go,
 * lists one job per drawing, separates clashing output names, spools standard input to a file and
 * hands the jobs to a pool of threads, then sums up. The vector of jobs is the shared state: its
 * size is fixed before threads start, and each thread writes only the job whose index it claimed.
 * A job that fails early is marked done and stays in the list, so it is reported and counted like
 * the others.
 */
#include "cli/Batch.h"

#include "cli/BatchProgress.h"
#include "cli/ExitCode.h"
#include "cli/Interrupts.h"
#include "cli/RasterizerThreads.h"
#include "platform/PathText.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Job {
    std::string input;   // the file converted
    std::string shown;   // its name in messages
    // Empty when the output does not come from a name: a file given with -o, standard output, or a
    // job that failed while being listed.
    std::string named;   // the name its output is made from (a.dxf, sub/a.dxf)
    bool makeFolder = false;  // an output folder: made, with the folders below it, when missing
    OutputTarget target;
    ConvertResult result;
    bool done = false;  // failed before converting (result holds why)
    bool fromStdin = false;
    double seconds = 0;
};

// Where the outputs go, from -o and --output-dir.
struct OutputPlan {
    std::string folder;  // "" or a folder for every output
    std::string file;    // "" or the one output file
    bool toStdout = false;
    OutputFormat format = OutputFormat::Png;
};

fs::path Native(const std::string& path) {
    std::wstring wide;
    PathToWide(path, wide);
    return NativePath(wide);
}

bool IsDrawingName(const fs::path& p) {
    const std::string ext = LowerExtension(p.filename().string());
    return ext == ".dxf" || ext == ".dwg";
}

// Takes the extension off. A dot in a folder's name does not count, nor one that opens the file
// name after a slash: sub/a.dxf gives sub/a, while a.b/c and sub/.dxf stay whole.
std::string StemPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) return path.substr(0, dot);
    return path;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder must not be empty, as its last character is read.
std::string InFolder(std::string folder, const std::string& name) {
    if (folder.back() != '/') folder += '/';
    return folder + name;
}

// -o and --output-dir into a plan; false with the usage message.
bool PlanOutputs(const BatchRequest& request, OutputPlan& plan, std::string& usage) {
    plan.folder = request.outputDir;
    if (!request.output.empty()) {
        if (!plan.folder.empty()) {
            usage = "give either -o or --output-dir, not both";
            return false;
        }
        std::error_code ec;
        if (request.output == "-") plan.toStdout = true;
        else if (request.output.back() == '/' || fs::is_directory(Native(request.output), ec)) plan.folder = request.output;
        else plan.file = request.output;
    }
    plan.format = request.format;
    // A named file's extension chooses the format unless --format was given.
    if (!plan.file.empty() && !request.hasFormat && !FormatFromExtension(plan.file, plan.format)) {
        usage = plan.file + ": the output must end in the extension of a format (" + FormatNames() + "), or give --format";
        return false;
    }
    // Checked last because the format is only settled now. The + 1 below skips the extension's
    // dot.
    if (request.settings.transparent && !HasAlpha(plan.format)) {
        usage = std::string("--transparent: ") + (FormatExtension(plan.format) + 1) + " has no transparency";
        return false;
    }
    return true;
}

// The result is filled in here and done keeps RunJobs from converting, so the message comes out
// through the usual report.
Job FailedJob(const std::string& input, int code, const std::string& message) {
    Job j;
    j.input = j.shown = input;
    j.done = true;
    j.result.code = code;
    j.result.message = message;
    return j;
}

// The drawings of a folder given with --recursive, below `root`, sorted.
void AddFolder(const std::string& in, const OutputPlan& plan, std::vector<Job>& jobs) {
    std::error_code ec;
    std::vector<std::string> found;
    const fs::path root = Native(in);
    // With the error_code overloads a folder that cannot be read ends the walk instead of
    // throwing.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc) && IsDrawingName(it->path()))
            found.push_back(it->path().lexically_relative(root).string());
    }
    // Directory order is unspecified; sorting makes the order of jobs, and so which of two
    // clashing outputs wins, repeatable.
    std::sort(found.begin(), found.end());
    if (found.empty()) {
        jobs.push_back(FailedJob(in, ec ? kExitUnreadable : kExitMissing,
                                 ec ? "cannot be read: " + ec.message() : "holds no DXF or DWG files"));
        return;
    }
    std::string base = in;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    for (const std::string& rel : found) {
        Job j;
        j.input = j.shown = base + "/" + rel;
        // The path below the root is kept: sub/a.dxf with output folder out is named out/sub/a.dxf
        // and later becomes out/sub/a.png.
        j.named = plan.folder.empty() ? j.input : InFolder(plan.folder, rel);
        jobs.push_back(j);
    }
}

// One job per input file, folders opened; `several` when there can be
// more than one output.
std::vector<Job> ListJobs(const BatchRequest& request, const OutputPlan& plan, bool& several) {
    std::vector<Job> jobs;
    several = request.inputs.size() > 1;
    for (const std::string& in : request.inputs) {
        std::error_code ec;
        if (in != "-" && request.recursive && fs::is_directory(Native(in), ec)) {
            // Set even if the folder holds one drawing, so that whether -o FILE is accepted does
            // not depend on its contents.
            several = true;
            AddFolder(in, plan, jobs);
            continue;
        }
        Job j;
        j.input = in;
        j.shown = in == "-" ? "standard input" : in;
        j.fromStdin = in == "-";
        // Standard input has no name to derive an output from, so without -o or a folder its image
        // goes to standard output.
        if (plan.toStdout || (in == "-" && plan.file.empty() && plan.folder.empty())) j.target.toStdout = true;
        else if (!plan.file.empty()) j.target.path = plan.file;
        else if (!plan.folder.empty()) j.named = InFolder(plan.folder, in == "-" ? std::string("stdin") : BaseName(in));
        else j.named = in;
        jobs.push_back(j);
    }
    // Jobs that already have a path, go to standard output or have failed keep their target; the
    // others get the stem of their name plus the format's extension.
    for (Job& j : jobs) {
        j.target.format = plan.format;
        j.makeFolder = !plan.folder.empty();
        if (!j.done && !j.target.toStdout && j.target.path.empty())
            j.target.path = StemPath(j.named) + FormatExtension(plan.format);
    }
    return jobs;
}

// One spelling for each path, so that ./a.png and a.png compare equal. weakly_canonical also
// accepts files that do not exist yet, as outputs often do not.
std::string Key(const std::string& path) {
    std::error_code ec;
    fs::path key = fs::weakly_canonical(Native(path), ec);
    return ec ? path : key.string();
}

// Inputs whose outputs would have one name (a.dxf and a.dwg) each keep their
// whole name (a.dxf.png, a.dwg.png); an input given twice is converted once.
void SeparateClashes(std::vector<Job>& jobs, OutputFormat format) {
    std::map<std::string, std::vector<Job*>> byOutput;
    for (Job& j : jobs)
        if (!j.done && !j.target.toStdout) byOutput[Key(j.target.path)].push_back(&j);
    for (auto& [key, group] : byOutput) {
        if (group.size() < 2) continue;
        bool oneInput = true;
        for (Job* j : group) oneInput = oneInput && Key(j->input) == Key(group[0]->input);
        if (oneInput) continue;
        for (Job* j : group)
            if (!j->named.empty()) j->target.path = j->named + FormatExtension(format);
    }
    std::map<std::string, const Job*> claimed;
    for (Job& j : jobs) {
        if (j.done || j.target.toStdout) continue;
        auto [it, fresh] = claimed.emplace(Key(j.target.path), &j);
        if (!fresh) {
            j.done = true;
            j.result.code = kExitWrite;
            j.result.message = "its output " + j.target.path + " would replace the one of " + it->second->shown + "; skipped";
        }
    }
}

// Copies standard input into a private temporary file; "" and the reason on failure.
std::string SpoolStdin(std::FILE* in, TemporaryFiles& files, std::string& error) {
    std::error_code ec;
    const std::string path = files.CreatePrivate(fs::temp_directory_path(ec).string(), "plotvane-stdin", error);
    if (path.empty()) {
        error = "no temporary file: " + error;
        return "";
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) error = std::strerror(errno);
    std::vector<char> buffer(1 << 16);
    size_t total = 0, n;
    while (error.empty() && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        total += n;
        // Tested before writing, so the block that passes the limit never reaches the disk.
        if (total > kMaxStdinBytes) error = "standard input holds more than 1 GiB";
        else if (std::fwrite(buffer.data(), 1, n, file.get()) != n) error = std::strerror(errno);
    }
    if (error.empty() && std::ferror(in)) error = "standard input cannot be read";
    // release keeps the deleter from closing the file a second time. Closing flushes, so a full
    // disk may show only here; an earlier error is kept.
    if (file && std::fclose(file.release()) != 0 && error.empty()) error = std::strerror(errno);
    if (!error.empty()) {
        files.Remove(path);
        return "";
    }
    return path;
}

// Runs the jobs on `threads` threads, reporting each as it ends.
// `cancel` stops them (InterruptWatch); `running` counts those under way.
void RunJobs(std::vector<Job>& jobs, const BatchRequest& request, TemporaryFiles& files, BatchProgress& progress,
             const std::atomic<bool>& cancel, std::atomic<size_t>& running) {
    RenderSettings settings = request.settings;
    settings.cancel = &cancel;
    std::atomic<size_t> next{0};
    // Copied after cancel is set, so jobs from standard input can be stopped too; they differ only
    // in fromMemory.
    RenderSettings copied = settings;
    copied.fromMemory = true;
    auto work = [&] {
        // fetch_add gives each index to one thread, so the jobs need no lock.
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            Job& j = jobs[i];
            // Counted before cancel is read: whoever sets cancel and then finds running at zero
            // knows that no conversion will start afterwards.
            ++running;
            if (cancel) {
                --running;
                return;
            }
            if (!j.done) {
                const auto start = std::chrono::steady_clock::now();
                if (j.makeFolder) {
                    std::error_code ec;
                    // The parent of the output, not the plan's folder, since a recursive input may
                    // lie in a folder below it. Threads may ask for the same folder; one that
                    // exists is no error.
                    fs::create_directories(Native(j.target.path).parent_path(), ec);
                }
                j.result = ConvertOne(j.input, j.target, j.fromStdin ? copied : settings, files);
                j.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            --running;
            progress.Finished(j.shown, j.target.toStdout ? "standard output" : j.target.path, j.result, j.seconds);
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence at least 1.
    size_t threads = request.jobs > 0 ? size_t(request.jobs) : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, jobs.size());
    ShareCoresAmongScreens(threads);
    std::vector<std::thread> pool;
    // Starts from 1 because the calling thread works as well: three jobs on eight cores start two
    // threads.
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

// The closing lines and the exit status.
int Summarize(const std::vector<Job>& jobs, bool several, std::FILE* messages) {
    size_t failed = 0;
    bool noFont = false, drawnInPart = false;
    for (const Job& j : jobs) {
        failed += j.result.code != 0;
        noFont = noFont || j.result.noFont;
        drawnInPart = drawnInPart || (j.result.code == 0 && j.result.drawnInPart);
    }
    // The conversion goes on without a font; its texts are simply not drawn.
    if (noFont) std::fprintf(messages, "plotvane: no font found: texts are not drawn\n");
    // Many drawings may lack the same font, so each note is printed once, in order of first
    // appearance.
    std::vector<std::string> notes;
    for (const Job& j : jobs)
        for (const std::string& n : j.result.fontNotes)
            if (std::find(notes.begin(), notes.end(), n) == notes.end()) notes.push_back(n);
    for (const std::string& n : notes) std::fprintf(messages, "plotvane: %s\n", n.c_str());
    // Images whose drawing the work budget cut short are still written.
    if (drawnInPart)
        std::fprintf(messages, "plotvane: drawn in part: the drawing needs more work than the budget allows\n");
    if (jobs.size() > 1 || several)
        std::fprintf(messages, "plotvane: %zu converted, %zu failed\n", jobs.size() - failed, failed);
    if (failed == 0) return kExitOk;
    // A single input returns its own failure code. Several inputs, or a folder even with one
    // drawing, return the general one.
    if (jobs.size() == 1 && !several) return jobs[0].result.code;
    return kExitSomeFailed;
}

}  // namespace

int RunBatch(const BatchRequest& request, std::FILE* messages, std::FILE* imageOut, std::FILE* stdinData) {
    auto usage = [&](const std::string& text) {
        std::fprintf(messages, "plotvane: %s\n", text.c_str());
        return int(kExitUsage);
    };
    if (std::count(request.inputs.begin(), request.inputs.end(), "-") > 1)
        return usage("standard input (-) can be given only once");
    OutputPlan plan;
    std::string problem;
    if (!PlanOutputs(request, plan, problem)) return usage(problem);
    bool several = false;
    std::vector<Job> jobs = ListJobs(request, plan, several);
    if ((plan.toStdout || !plan.file.empty()) && several)
        return usage("several outputs cannot go to one " + std::string(plan.toStdout ? "output stream" : "file") +
                     ": give -o DIR/ or --output-dir DIR");
    size_t toStdout = 0;
    for (Job& j : jobs) {
        toStdout += j.target.toStdout;
        j.target.stream = imageOut;
    }
    if (toStdout > 1) return usage("only one output can go to standard output");
    // Must come before spooling, which replaces the "-" in input with a temporary path, while
    // inputs are compared here.
    SeparateClashes(jobs, plan.format);

    TemporaryFiles files;
    std::atomic<bool> cancel{false};
    std::atomic<size_t> running{0};
    // Declared after files, cancel and running, which it refers to, so it is destroyed before
    // them.
    InterruptWatch watch(files, messages, [n = jobs.size()] { return n; }, cancel, running);
    // Done before any thread starts, so every job has a real input path by then. A failure here
    // ends this job alone, and the others still run.
    for (Job& j : jobs) {
        if (j.input != "-" || j.done) continue;
        std::string error;
        j.input = SpoolStdin(stdinData, files, error);
        if (j.input.empty()) {
            j.done = true;
            j.result.code = kExitUnreadable;
            j.result.message = error;
        }
    }
    BatchProgress progress(messages, jobs.size(), request.verbose, !request.quiet && jobs.size() > 1);
    RunJobs(jobs, request, files, progress, cancel, running);
    if (cancel) watch.AwaitEnd();
    progress.End();
    for (const Job& j : jobs)
        if (j.shown == "standard input" && !j.done) files.Remove(j.input);
    return Summarize(jobs, several, messages);
}
