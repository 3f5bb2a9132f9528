/*
 * Gives each state of an external reference a fixed text; the texts are literals, so the caller
 * frees nothing.
 */
#include "drawing/ExternalReference.h"

const char* ExternalReferenceStateText(ExternalReference::State state) {
    using S = ExternalReference::State;
    switch (state) {
    case S::NotLoaded: return "not loaded";
    case S::Loaded: return "loaded";
    case S::Missing: return "file not found";
    case S::NotAFile: return "not a regular file (a folder or a device)";
    case S::Damaged: return "file not readable as a drawing";
    case S::Cycle: return "refers back to a drawing that refers to it";
    case S::TooDeep: return "nested too deep";
    case S::OverBudget: return "over what references may read (files or bytes)";
    case S::Overlay: return "overlay inside a reference: not loaded";
    case S::Unloaded: return "unloaded in the drawing";
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn of a
    // state lacking its text.
    return "not loaded";
}
