// The exit statuses of the plotvane command, one per kind of failure.
#pragma once

#include "plugin/ReadFailure.h"

enum ExitCode : int {
    kExitOk = 0,
    kExitSomeFailed = 1,    // several inputs, not all converted
    kExitUsage = 2,         // bad options or arguments
    kExitMissing = 3,       // an input does not exist
    kExitUnreadable = 4,    // an input cannot be opened or read
    kExitFolder = 5,        // an input is a folder (without --recursive)
    kExitNotDrawing = 6,    // an input is neither DXF nor DWG
    kExitRelease = 7,       // a DWG release that is not read
    kExitBadDrawing = 8,    // a DXF or DWG file that could not be read
    kExitNothingToDraw = 9, // a drawing with nothing visible in it
    kExitNoImage = 10,      // the image could not be made (too large, ...)
    kExitWrite = 11,        // the image could not be written
    kExitCancelled = 130,   // the conversion was cancelled (as by an interrupt)
};

// The list of exit statuses as --help shows it.
inline const char* ExitCodeHelp() {
    return "Exit status:\n"
           "  0   every input converted\n"
           "  1   several inputs, at least one failed (a line on stderr for each)\n"
           "  2   bad options or arguments\n"
           "  3   the input does not exist\n"
           "  4   the input cannot be read\n"
           "  5   the input is a folder (give --recursive)\n"
           "  6   the input is neither a DXF nor a DWG file\n"
           "  7   a DWG release that is not read (R13 to R2018 are)\n"
           "  8   the drawing could not be read (damaged or cut short)\n"
           "  9   the drawing has nothing to draw\n"
           "  10  the image could not be made (too large)\n"
           "  11  the image could not be written\n";
}

// The exit status of a read that failed.
inline int ExitCodeOf(const ReadFailure& f) {
    switch (f.kind) {
    case ReadFailure::None: return kExitOk;
    case ReadFailure::Missing: return kExitMissing;
    case ReadFailure::Folder: return kExitFolder;
    case ReadFailure::Unreadable: return kExitUnreadable;
    case ReadFailure::NotDrawing: return kExitNotDrawing;
    case ReadFailure::ReleaseNotRead: return kExitRelease;
    case ReadFailure::Damaged: return kExitBadDrawing;
    }
    return kExitBadDrawing;
}
