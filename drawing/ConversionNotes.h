// What a conversion changed or left out of a drawing, for the user: kinds
// of entity it refused ("not drawn") and adjustments it made to what the file
// stored, each counted. Bounded: past kMaxKinds distinct texts new ones are
// counted under the last kind only.
#pragma once

#include <cstddef>
#include <map>
#include <string>

// The note of an ellipse whose axis ratio was above 1.
inline constexpr const char* kEllipseNormalisedNote = "ELLIPSE with an axis ratio above 1: axes swapped";

// The note of a mesh face whose vertex numbers are zero or past the mesh's
// points (the face is left out).
inline constexpr const char* kMeshFacesRefusedNote = "mesh faces with vertex numbers out of range left out";

class ConversionNotes {
public:
    static constexpr size_t kMaxKinds = 256;

    // An entity of this kind the conversion refused (e.g. "ELLIPSE").
    void NotDrawn(const std::string& kind) { Count(notDrawn_, kind); }
    // An adjustment, as a short sentence ("ELLIPSE axis ratio above 1 normalised").
    void Note(const std::string& text) { Count(notes_, text); }

    // Counts the other's notes in with these (a referenced drawing's).
    void Add(const ConversionNotes& other);

    const std::map<std::string, size_t>& NotDrawnCounts() const { return notDrawn_; }
    const std::map<std::string, size_t>& NoteCounts() const { return notes_; }
    void Clear() {
        notDrawn_.clear();
        notes_.clear();
    }

private:
    static void Count(std::map<std::string, size_t>& counts, const std::string& key, size_t n = 1);
    std::map<std::string, size_t> notDrawn_;
    std::map<std::string, size_t> notes_;
};
