/*
 * Classifies an input path in a fixed order, returning at the first answer: path conversion,
 * existence, folder, opening, reading, then up to 512 leading bytes. Those bytes go through the
 * release table, the general shape of a version code and DwgByHead; what none of them claims is
 * Other, and DescribeBytes words it for the user.
 */
#include "plugin/InputKind.h"

#include "platform/PathText.h"
#include "view/DrawingFileKind.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The length is passed in because some signatures hold a zero byte, as "II*\0" does, where a
// terminated comparison would stop early.
bool StartsWith(const std::string& s, const char* prefix, size_t n) { return s.size() >= n && s.compare(0, n, prefix, n) == 0; }

// Bytes from 0x80 up pass, so UTF-8 and 8-bit text count as text; a zero byte does not, which
// rules out UTF-16 with Latin letters.
bool IsText(const std::string& head) {
    for (unsigned char c : head)
        if (c < 0x09 || (c > 0x0D && c < 0x20 && c != 0x1B) || c == 0x7F) return false;
    return true;
}

}  // namespace

std::string DwgReleaseName(const std::string& head, bool& read) {
    // Stays false without a match; a listed release can also leave it false, as "AC1009" gives
    // "R11/R12" unread.
    read = false;
    static const struct {
        const char* code;
        const char* name;
        bool read;
    } kReleases[] = {
        {"AC1012", "R13", true},      {"AC1014", "R14", true},      {"AC1015", "R2000", true},
        {"AC1018", "R2004", true},    {"AC1021", "R2007", true},   {"AC1024", "R2010", true},
        {"AC1027", "R2013", true},    {"AC1032", "R2018", true},    {"AC1009", "R11/R12", false},
        {"AC1006", "R10", false},     {"AC1004", "R9", false},      {"AC1003", "R2.6", false},
        {"AC1002", "R2.5", false},    {"AC2.10", "R2.1", false},    {"AC1001", "R2.2", false},
    };
    for (const auto& r : kReleases)
        if (StartsWith(head, r.code, 6)) {
            read = r.read;
            return r.name;
        }
    return "";
}

std::string DescribeBytes(const std::string& h) {
    if (h.empty()) return "an empty file";
    if (StartsWith(h, "\x89PNG", 4)) return "a PNG image";
    if (StartsWith(h, "\xFF\xD8\xFF", 3)) return "a JPEG image";
    if (StartsWith(h, "GIF8", 4)) return "a GIF image";
    // The length test keeps a short text that happens to begin with "BM" from being called an
    // image.
    if (StartsWith(h, "BM", 2) && h.size() >= 14) return "a BMP image";
    if (StartsWith(h, "II*\0", 4) || StartsWith(h, "MM\0*", 4)) return "a TIFF image";
    if (StartsWith(h, "RIFF", 4) && h.size() >= 12 && h.compare(8, 4, "WEBP") == 0) return "a WebP image";
    if (StartsWith(h, "%PDF", 4)) return "a PDF document";
    if (StartsWith(h, "%!PS", 4)) return "a PostScript document";
    if (StartsWith(h, "PK\x03\x04", 4)) return "a ZIP archive";
    if (StartsWith(h, "\x1F\x8B", 2)) return "a gzip archive";
    if (StartsWith(h, "7z\xBC\xAF", 4)) return "a 7-Zip archive";
    if (StartsWith(h, "Rar!", 4)) return "a RAR archive";
    // The literal is split because the hex escape would otherwise take the E as another digit.
    if (StartsWith(h, "\x7F" "ELF", 4)) return "a program (ELF)";
    if (StartsWith(h, "MZ", 2)) return "a Windows program";
    if (StartsWith(h, "\xD0\xCF\x11\xE0", 4)) return "an Office document";
    if (StartsWith(h, "AC", 2) && h.size() >= 6) return "a DWG file of an unknown release";
    std::string t = h;
    if (StartsWith(t, "\xEF\xBB\xBF", 3)) t = t.substr(3);
    size_t i = t.find_first_not_of(" \t\r\n");
    const std::string start = i == std::string::npos ? "" : t.substr(i, 64);
    // Must precede the XML test: in <?xml version="1.0"?><svg the tag sits at offset 21, inside
    // the 64 characters searched, and the file is an SVG image. A longer prolog leaves it an XML
    // document.
    if (StartsWith(start, "<svg", 4) || start.find("<svg") != std::string::npos) return "an SVG image";
    if (StartsWith(start, "<?xml", 5)) return "an XML document";
    if (StartsWith(start, "<!DOCTYPE html", 14) || StartsWith(start, "<html", 5)) return "an HTML page";
    if (StartsWith(start, "{", 1) || StartsWith(start, "[", 1)) return IsText(h) ? "a JSON or other text file" : "binary data";
    if (IsText(h)) return "a text file";
    return "binary data";
}

InputKind InspectInput(const std::string& path) {
    InputKind k;
    std::wstring wide;
    if (!PathToWide(path, wide)) {
        k.kind = InputKind::Unreadable;
        k.reason = "the name is not text in the system's encoding";
        return k;
    }
    const fs::path native = NativePath(wide);
    std::error_code ec;
    const fs::file_status st = fs::status(native, ec);
    if (ec || !fs::exists(st)) {
        // A missing file can also arrive as an error code, so that one code means Missing; others,
        // such as denied access, keep the system's text.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            k.kind = InputKind::Unreadable;
            k.reason = ec.message();
        } else {
            k.kind = InputKind::Missing;
        }
        return k;
    }
    if (fs::is_directory(st)) {
        k.kind = InputKind::Folder;
        return k;
    }
    // Cleared so that an older error is not reported as the reason; if opening sets none, the
    // fixed text is used.
    errno = 0;
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        k.kind = InputKind::Unreadable;
        k.reason = errno ? std::strerror(errno) : "it cannot be opened";
        return k;
    }
    std::string head(512, '\0');
    in.read(&head[0], std::streamsize(head.size()));
    // Only bad() counts as failure: a file shorter than 512 bytes sets the end and fail bits on a
    // normal read.
    if (in.bad()) {
        k.kind = InputKind::Unreadable;
        k.reason = errno ? std::strerror(errno) : "reading it failed";
        return k;
    }
    // Drops the zero padding, so a 100-byte file is judged on 100 bytes and an empty one on none.
    head.resize(size_t(in.gcount()));

    bool read = false;
    const std::string release = DwgReleaseName(head, read);
    // Six dashes also count as DWG; they match no table entry, so releaseRead stays false.
    if (!release.empty() || StartsWith(head, "------", 6)) {
        k.kind = InputKind::Dwg;
        k.release = release.empty() ? "R2013 or later" : release;
        k.releaseRead = read;
        return k;
    }
    // A version code of a release not known: "AC" and four letters or digits.
    if (head.size() >= 6 && StartsWith(head, "AC", 2) &&
        std::all_of(head.begin() + 2, head.begin() + 6, [](char c) { return std::isalnum((unsigned char)c) != 0; })) {
        k.kind = InputKind::Dwg;
        k.release = head.substr(0, 6);
        return k;
    }
    // The driver's own choice; a file that names neither kind is no drawing.
    const bool dwgIfUnsure = DwgByHead(head, true);
    // Opposite fallbacks giving the same answer mean the bytes decided; true then false means each
    // call merely returned its fallback.
    if (dwgIfUnsure == DwgByHead(head, false)) {  // the content decided
        k.kind = dwgIfUnsure ? InputKind::Dwg : InputKind::Dxf;
        return k;
    }
    k.kind = InputKind::Other;
    k.looksLike = DescribeBytes(head);
    return k;
}
