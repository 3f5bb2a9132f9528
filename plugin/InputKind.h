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

// Whether a file starting with `head` is read as DWG: true when it starts
// with a DWG release string, false when it starts a text or binary DXF file,
// and dwgByName (the caller's choice) otherwise.
bool DwgByHead(const std::string& head, bool dwgByName);

// What a file starting with these bytes looks like, for a file that is
// neither DXF nor DWG: "a PNG image", "a text file", "an empty file", ...
std::string DescribeBytes(const std::string& head);

// The release a DWG file's first six bytes name ("R2000"), or "".
std::string DwgReleaseName(const std::string& head, bool& read);
