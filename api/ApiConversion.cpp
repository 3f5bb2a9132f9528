/*
 * Runs the command's conversion and information functions against an anonymous temporary stream,
 * then reads that stream back into an ApiOutput. A request with a named output goes straight to
 * ConvertOne and brings back only a status and message. Pixels are written as BMP and then
 * unpacked into RGB rows. Input given as bytes is first put in a private file by
 * WithTemporaryCopy, whose callback gets the file's path. Errors come back through Failure, which
 * leaves the data empty.
 */
#include "api/ApiConversion.h"

#include "cli/ExitCode.h"
#include "cli/InfoCommand.h"
#include "cli/JsonText.h"
#include "cli/TemporaryFiles.h"
#include "plugin/InputKind.h"
#include "plugin/ReadFailure.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

struct FileCloser {
    // unique_ptr skips the deleter for null, so fclose gets an open stream. Its result is dropped,
    // so a writer has to flush and check before the stream closes.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Everything written to `f` since it was opened.
bool ReadBack(std::FILE* f, std::vector<uint8_t>& bytes) {
    // The position after the flush is taken as the size, so the writer must leave the stream at
    // its end. An empty stream succeeds with no bytes.
    if (std::fflush(f) != 0) return false;
    const long end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
    bytes.resize(size_t(end));
    return std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

ApiOutput Failure(int status, std::string message) {
    ApiOutput o;
    o.status = status;
    o.message = std::move(message);
    return o;
}

// Reads little-endian: 36 00 00 00 (hex) gives 54. Nothing checks the range, so the caller ensures
// that at + 3 lies inside b.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

bool BmpToRgb(const std::vector<uint8_t>& bmp, int& width, int& height, std::vector<uint8_t>& rgb) {
    // 54 bytes are the file header (14) and the info header (40). Testing the size first keeps the
    // fixed indexes below in range.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || bmp[28] != 24) return false;
    const uint32_t offset = Get32(bmp, 10);
    const int32_t w = int32_t(Get32(bmp, 18)), h = int32_t(Get32(bmp, 22));
    // A negative height marks a BMP stored top down; it is refused because the loop below assumes
    // bottom-up rows.
    if (w <= 0 || h <= 0) return false;
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes and a stride of 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    // The offset test keeps the subtraction from wrapping, and dividing avoids the overflow that h
    // * stride could have.
    if (offset > bmp.size() || (bmp.size() - offset) / stride < size_t(h)) return false;
    width = w;
    height = h;
    rgb.resize(size_t(w) * 3 * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = bmp.data() + offset + size_t(h - 1 - y) * stride;
        uint8_t* d = rgb.data() + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x, s += 3, d += 3) {
            // BMP stores blue, green, red, so the outer two bytes swap places.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return true;
}

ApiOutput ConvertToMemory(const std::string& path, const ApiRequest& request) {
    if (!request.output.empty()) {
        OutputTarget target;
        target.format = request.format;
        target.path = request.output;
        TemporaryFiles files;
        const ConvertResult written = ConvertOne(path, target, request.settings, files);
        return written.code == kExitOk ? ApiOutput() : Failure(written.code, written.message);
    }
    // The command writes the image; BMP carries its pixels as they are.
    OutputTarget target;
    // With pixels set, request.format is not used.
    target.format = request.pixels ? OutputFormat::Bmp : request.format;
    target.toStdout = true;
    FilePtr stream(std::tmpfile());
    if (!stream) return Failure(kExitWrite, std::string("no temporary file: ") + std::strerror(errno));
    // A borrowed pointer: the stream must stay open through ConvertOne and ReadBack.
    target.stream = stream.get();
    TemporaryFiles files;
    const ConvertResult converted = ConvertOne(path, target, request.settings, files);
    if (converted.code != kExitOk) return Failure(converted.code, converted.message);
    ApiOutput out;
    std::vector<uint8_t> bytes;
    if (!ReadBack(stream.get(), bytes)) return Failure(kExitWrite, "the temporary file could not be read back");
    if (!request.pixels) {
        out.data = std::move(bytes);
        return out;
    }
    if (!BmpToRgb(bytes, out.width, out.height, out.data)) return Failure(kExitNoImage, "the image could not be made");
    return out;
}

ApiOutput InfoToMemory(const std::string& path, bool named) {
    FilePtr stream(std::tmpfile());
    if (!stream) return Failure(kExitWrite, std::string("no temporary file: ") + std::strerror(errno));
    std::string failure;
    if (RunInfo({path}, stream.get(), InfoForm::Json, nullptr, &failure, !named) != 0) {
        // The status a conversion of the file gets, the message --info gives.
        const InputKind kind = InspectInput(path);
        ReadFailure refused = InputFailure(kind, false);
        // ReaderFailure is asked only when InputFailure has nothing to refuse.
        if (!refused) refused = ReaderFailure(kind, "");
        return Failure(ExitCodeOf(refused), failure);
    }
    ApiOutput out;
    if (!ReadBack(stream.get(), out.data)) return Failure(kExitWrite, "the temporary file could not be read back");
    while (!out.data.empty() && out.data.back() == '\n') out.data.pop_back();
    if (!named) {
        // Data has no file name: the private copy's is not shown.
        const std::string shown = "{\n  \"file\": " + JsonString(path);
        // Only an exact match at the start is replaced; other text stays as it is. The size test
        // keeps std::equal inside the data.
        if (out.data.size() >= shown.size() && std::equal(shown.begin(), shown.end(), out.data.begin())) {
            const std::string unnamed = "{\n  \"file\": null";
            out.data.erase(out.data.begin(), out.data.begin() + long(shown.size()));
            out.data.insert(out.data.begin(), unnamed.begin(), unnamed.end());
        }
    }
    return out;
}

ApiOutput WithTemporaryCopy(const void* bytes, size_t size, const std::function<ApiOutput(const std::string&)>& work) {
    TemporaryFiles files;
    std::string error;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    const std::string copy = files.CreatePrivate(ec ? std::string("/tmp") : folder.string(), "plotvane-data", error);
    if (copy.empty()) return Failure(kExitWrite, "no temporary file: " + error);
    ApiOutput out;
    {
        // The inner block closes the file before work opens it by path. Size 0 skips fwrite, so
        // null bytes are allowed and make an empty file. The flush is checked here because the
        // closer drops errors.
        FilePtr f(std::fopen(copy.c_str(), "wb"));
        if (!f || (size > 0 && std::fwrite(bytes, 1, size, f.get()) != size) || std::fflush(f.get()) != 0) {
            out = Failure(kExitWrite, "the data could not be copied to a temporary file");
        }
    }
    if (out.status == 0) out = work(copy);
    files.Remove(copy);
    return out;
}
