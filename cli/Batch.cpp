#include "cli/Batch.h"

#include "cli/ExitCode.h"
#include "platform/PathText.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Job {
    std::string input;   // the file converted
    std::string shown;   // its name in messages
    std::string output;  // "" with toStdout
    bool toStdout = false;
    ConvertResult result;
    bool done = false;  // failed before converting (result holds why)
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

// Copies standard input into a new temporary file; "" and the reason on failure.
std::string SpoolStdin(std::FILE* in, std::string& error) {
    const fs::path dir = fs::temp_directory_path();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
    std::string path;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        path = (dir / ("plotvane-stdin-" + std::to_string(std::random_device{}()) + "-" + std::to_string(attempt))).string();
        file.reset(std::fopen(path.c_str(), "wbx"));
    }
    if (!file) {
        error = std::string("no temporary file: ") + std::strerror(errno);
        return "";
    }
    std::vector<char> buffer(1 << 16);
    size_t total = 0, n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        total += n;
        if (total > kMaxStdinBytes) {
            error = "standard input holds more than 1 GiB";
            break;
        }
        if (std::fwrite(buffer.data(), 1, n, file.get()) != n) {
            error = std::strerror(errno);
            break;
        }
    }
    if (error.empty() && std::ferror(in)) error = "standard input cannot be read";
    if (std::fclose(file.release()) != 0 && error.empty()) error = std::strerror(errno);
    if (!error.empty()) {
        std::remove(path.c_str());
        return "";
    }
    return path;
}

}  // namespace

int RunBatch(const BatchRequest& request, std::FILE* messages, std::FILE* imageOut, std::FILE* stdinData) {
    auto usage = [&](const std::string& text) {
        std::fprintf(messages, "plotvane: %s\n", text.c_str());
        return int(kExitUsage);
    };
    if (std::count(request.inputs.begin(), request.inputs.end(), "-") > 1)
        return usage("standard input (-) can be given only once");

    std::string outputDir = request.outputDir;
    std::string outputFile;
    bool outputStdout = false;
    if (!request.output.empty()) {
        if (!outputDir.empty()) return usage("give either -o or --output-dir, not both");
        std::error_code ec;
        if (request.output == "-") outputStdout = true;
        else if (request.output.back() == '/' || fs::is_directory(Native(request.output), ec)) outputDir = request.output;
        else outputFile = request.output;
    }

    ImageFormat format = request.format;
    if (!outputFile.empty() && !request.hasFormat) {
        const std::string ext = LowerExtension(outputFile);
        if (ext == ".bmp") format = ImageFormat::Bmp;
        else if (ext == ".png") format = ImageFormat::Png;
        else return usage(outputFile + ": the output must end in .png or .bmp (or give --format)");
    }
    const std::string ext = format == ImageFormat::Bmp ? ".bmp" : ".png";

    // The inputs, folders opened when recursive.
    std::vector<Job> jobs;
    bool severalImages = request.inputs.size() > 1;
    for (const std::string& in : request.inputs) {
        std::error_code ec;
        if (in != "-" && request.recursive && fs::is_directory(Native(in), ec)) {
            severalImages = true;
            std::vector<std::string> found;
            const fs::path root = Native(in);
            for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
                 !ec && it != end; it.increment(ec)) {
                std::error_code fileEc;
                if (it->is_regular_file(fileEc) && IsDrawingName(it->path()))
                    found.push_back(it->path().lexically_relative(root).string());
            }
            std::sort(found.begin(), found.end());
            if (found.empty()) {
                Job j;
                j.input = j.shown = in;
                j.done = true;
                j.result.code = ec ? kExitUnreadable : kExitMissing;
                j.result.message = ec ? "cannot be read: " + ec.message() : "holds no DXF or DWG files";
                jobs.push_back(j);
                continue;
            }
            std::string base = in;
            while (base.size() > 1 && base.back() == '/') base.pop_back();
            for (const std::string& rel : found) {
                Job j;
                j.input = j.shown = base + "/" + rel;
                j.output = outputDir.empty() ? StemPath(j.input) + ext : "";
                if (!outputDir.empty()) {
                    std::string dir = outputDir;
                    if (dir.back() != '/') dir += '/';
                    j.output = dir + StemPath(rel) + ext;
                }
                jobs.push_back(j);
            }
            continue;
        }
        Job j;
        j.input = in;
        j.shown = in == "-" ? "standard input" : in;
        if (outputStdout) j.toStdout = true;
        else if (!outputFile.empty()) j.output = outputFile;
        else if (!outputDir.empty()) {
            std::string dir = outputDir;
            if (dir.back() != '/') dir += '/';
            j.output = dir + (in == "-" ? std::string("stdin") : StemPath(BaseName(in))) + ext;
        } else if (in == "-") j.toStdout = true;
        else j.output = StemPath(in) + ext;
        jobs.push_back(j);
    }
    if ((outputStdout || !outputFile.empty()) && severalImages)
        return usage("several images cannot go to one " + std::string(outputStdout ? "output stream" : "file") +
                     ": give -o DIR/ or --output-dir DIR");
    size_t toStdout = 0;
    for (const Job& j : jobs) toStdout += j.toStdout;
    if (toStdout > 1) return usage("only one image can go to standard output");

    // Two inputs that would write one image: the later one is refused.
    std::map<std::string, std::string> claimed;
    for (Job& j : jobs) {
        if (j.done || j.toStdout) continue;
        std::error_code ec;
        fs::path key = fs::weakly_canonical(Native(j.output), ec);
        if (ec) key = Native(j.output);
        auto [it, fresh] = claimed.emplace(key.string(), j.shown);
        if (!fresh) {
            j.done = true;
            j.result.code = kExitWrite;
            j.result.message = "its image " + j.output + " would replace the one of " + it->second + "; skipped";
        }
    }

    std::string spooled;
    for (Job& j : jobs) {
        if (j.input != "-") continue;
        std::string error;
        spooled = SpoolStdin(stdinData, error);
        if (spooled.empty()) {
            j.done = true;
            j.result.code = kExitUnreadable;
            j.result.message = error;
        } else {
            j.input = spooled;
        }
    }

    std::mutex print;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            Job& j = jobs[i];
            if (!j.done) {
                if (!outputDir.empty() && !j.toStdout) {
                    std::error_code ec;
                    fs::create_directories(Native(j.output).parent_path(), ec);
                }
                j.result = ConvertOne(j.input, j.output, j.toStdout, format, request.settings, imageOut);
            }
            if (j.result.code != 0) {
                std::lock_guard<std::mutex> lock(print);
                std::fprintf(messages, "plotvane: %s: %s\n", j.shown.c_str(), j.result.message.c_str());
                std::fflush(messages);
            }
        }
    };
    size_t threads = request.jobs > 0 ? size_t(request.jobs) : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, jobs.size());
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    if (!spooled.empty()) std::remove(spooled.c_str());

    size_t failed = 0;
    bool noFont = false, drawnInPart = false;
    for (const Job& j : jobs) {
        failed += j.result.code != 0;
        noFont = noFont || j.result.noFont;
        drawnInPart = drawnInPart || (j.result.code == 0 && j.result.drawnInPart);
    }
    // The conversion goes on without a font; its texts are simply not drawn.
    if (noFont) std::fprintf(messages, "plotvane: no font found: texts are not drawn\n");
    // Images whose drawing the work budget cut short are still written.
    if (drawnInPart)
        std::fprintf(messages, "plotvane: drawn in part: the drawing needs more work than the budget allows\n");
    if (jobs.size() > 1 || severalImages)
        std::fprintf(messages, "plotvane: %zu converted, %zu failed\n", jobs.size() - failed, failed);
    if (failed == 0) return kExitOk;
    if (jobs.size() == 1 && !severalImages) return jobs[0].result.code;
    return kExitSomeFailed;
}
