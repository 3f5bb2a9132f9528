// A block of a drawing that is an external reference: another drawing file
// whose model space is the block's contents (view/ExternalReferences.h
// reads it after the drawing is read).
#pragma once

#include <cstdint>
#include <string>

struct ExternalReference {
    // What became of the reference.
    enum class State : uint8_t {
        NotLoaded,   // not resolved yet
        Loaded,      // its drawing is the block's contents
        Missing,     // no file under any name looked for
        NotAFile,    // a folder or a device where the file was looked for
        Damaged,     // the file could not be read as a drawing
        Cycle,       // the file is one of the drawings referring to it
        TooDeep,     // nested deeper than the references are followed
        OverBudget,  // the drawings read before took the files or bytes allowed
        Overlay,     // an overlay inside a referenced drawing: never loaded
        Unloaded,    // unloaded in the drawing (`unloaded`): not read
    };

    // The block's name as the drawing's block table holds it; a reference
    // nested in a referenced drawing carries the prefixes of its hosts
    // ("OUTER|INNER").
    std::wstring blockName;
    // The path the file stores, decoded.
    std::wstring storedPath;
    bool overlay = false;
    // The drawing keeps the reference unloaded (the DWG block header's
    // loaded bit set): its file is not read and its block draws nothing.
    bool unloaded = false;
    double baseX = 0, baseY = 0;
    // 0 for the host's own references, 1 for those of its references...
    int32_t depth = 0;
    State state = State::NotLoaded;
    // The file read (or found and refused), as the system names it.
    std::wstring foundPath;
};

// "loaded", "file not found", ...: the state as --info says it.
const char* ExternalReferenceStateText(ExternalReference::State state);
