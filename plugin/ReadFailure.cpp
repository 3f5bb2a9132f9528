/*
 * Sorts the ways a drawing can fail to open into a ReadFailure and words them for people.
 * InputFailure judges by what InputKind found in the file system and the first bytes,
 * ReaderFailure by what a reader that gave up reports. PluginMessage and Text then build their
 * strings from the stored fields alone, and Text borrows PluginMessage's wording for a release
 * that is not read.
 */
#include "plugin/ReadFailure.h"

#include "plugin/ConversionDriver.h"

namespace {

// Releases before R13, which the plug-in names as one.
bool BeforeR13(const std::string& release) {
    return release == "R11/R12" || release == "R10" || release == "R9" || release == "R2.6" || release == "R2.5" ||
           release == "R2.2" || release == "R2.1";
}

}  // namespace

ReadFailure InputFailure(const InputKind& kind, bool dwgByName) {
    ReadFailure f;
    // The guess by name stands unless the content settles it: the Dxf and Dwg cases overwrite it
    // and leave kind at None, so the result tests false.
    f.dwg = dwgByName;
    switch (kind.kind) {
    case InputKind::Missing: f.kind = ReadFailure::Missing; break;
    case InputKind::Folder: f.kind = ReadFailure::Folder; break;
    case InputKind::Unreadable:
        f.kind = ReadFailure::Unreadable;
        f.detail = kind.reason;
        break;
    case InputKind::Other:
        f.kind = ReadFailure::NotDrawing;
        f.detail = kind.looksLike;
        break;
    case InputKind::Dxf: f.dwg = false; break;
    case InputKind::Dwg: f.dwg = true; break;
    }
    return f;
}

ReadFailure ReaderFailure(const InputKind& kind, const std::string& damage) {
    ReadFailure f;
    f.dwg = kind.kind == InputKind::Dwg;
    f.release = kind.release;
    // releaseRead counts for DWG alone; a DXF file is reported as damaged whatever its release.
    if (f.dwg && !kind.releaseRead) {
        f.kind = ReadFailure::ReleaseNotRead;
    } else {
        f.kind = ReadFailure::Damaged;
        f.detail = damage;
    }
    return f;
}

std::string ReadFailure::PluginMessage() const {
    switch (kind) {
    case None: return "";
    case Missing:
    case Folder:
    case Unreadable:
    case Damaged: return dwg ? kDwgReadFailed : kDxfReadFailed;
    case NotDrawing: return "Not a DXF or DWG file: it looks like " + detail;
    case ReleaseNotRead:
        // An empty release is worded like the old ones, so the message has no gap where a name
        // belongs.
        if (release.empty() || BeforeR13(release)) return "DWG file versions <R13 are not supported at this moment!";
        // A file starting with "------" (R2013 or later, by the reader's name for it).
        if (release.compare(0, 5, "R2013") == 0) return "DWG file version R2013 is not supported at this moment!";
        return "DWG file version " + release + " is not supported at this moment!";
    }
    return "";
}

std::string ReadFailure::Text() const {
    switch (kind) {
    case None: return "";
    case Missing: return "no such file";
    case Folder: return "is a folder (give --recursive to convert the drawings in it)";
    case Unreadable: return "cannot be read: " + detail;
    case NotDrawing: return "not a DXF or DWG file: it looks like " + detail;
    case ReleaseNotRead: {
        std::string text = PluginMessage();
        // The wording for old releases names none of them, so "R10" is added as "(release R10)";
        // "R2013" already stands in its message and is not repeated.
        if (!release.empty() && text.find(release) == std::string::npos) text += " (release " + release + ")";
        return text;
    }
    case Damaged:
        if (!dwg) return detail.empty() ? kDxfReadFailed : "the DXF file is damaged: " + detail;
        return "the DWG file" + (release.empty() ? std::string() : " (" + release + ")") + " is damaged or cut short: " +
               (detail.empty() ? std::string(kDwgReadFailed) : detail + " cannot be read");
    }
    return "";
}
