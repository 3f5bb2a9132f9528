// Why a drawing file gave no drawing, told alike by the command, the
// plug-in's exports and the conversion API: the file system's reasons, a
// file that is no drawing, a DWG release the reader does not know, or a
// damaged file of a kind and release it reads.
#pragma once

#include "plugin/InputKind.h"

#include <string>

struct ReadFailure {
    enum Kind { None, Missing, Folder, Unreadable, NotDrawing, ReleaseNotRead, Damaged } kind = None;
    bool dwg = false;     // the file was taken for DWG (by content, or by name when it cannot be opened)
    std::string release;  // DWG: the release's name ("R2007", "R11/R12"), or the version code of one not known
    std::string detail;   // Unreadable: the system's reason; NotDrawing: what the bytes look like;
                          // Damaged: what the reader found damaged ("" when it does not know)

    explicit operator bool() const { return kind != None; }

    // The message the plug-in writes into the host's buffer (at most
    // 63 characters).
    std::string PluginMessage() const;
    // The command's message, longer where it helps.
    std::string Text() const;
};

// What the file system and the first bytes already refuse (missing,
// folder, unreadable, no drawing); None for a DXF or DWG file. dwgByName
// tells the kind when the file cannot be looked at.
ReadFailure InputFailure(const InputKind& kind, bool dwgByName);

// The failure of a reader that returned false for a file `kind` describes:
// a release not read only for a DWG release the reader does not know, a
// damaged file otherwise, with what the reader found damaged.
ReadFailure ReaderFailure(const InputKind& kind, const std::string& damage);
