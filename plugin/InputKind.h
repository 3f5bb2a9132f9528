// What an input file is, told from the file system and its first bytes,
// before any reader sees it.
#pragma once

#include <string>

struct InputKind {
    enum Kind { Missing, Folder, Unreadable, Dxf, Dwg, Other } kind = Missing;
    std::string reason;     // Unreadable: the system's reason
    std::string looksLike;  // Other: what the bytes look like ("a PNG image")
    std::string release;    // Dwg: the release name ("R2007"), the version code of one not known ("AC1040") or ""
    bool releaseRead = false;  // Dwg: a release the reader reads
};

InputKind InspectInput(const std::string& path);

// What a file starting with these bytes looks like, for a file that is
// neither DXF nor DWG: "a PNG image", "a text file", "an empty file", ...
std::string DescribeBytes(const std::string& head);

// The release a DWG file's first six bytes name ("R2000"), or "".
std::string DwgReleaseName(const std::string& head, bool& read);
