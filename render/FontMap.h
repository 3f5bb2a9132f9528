// The user's font map: lines `name=replacement` that give a drawing's font
// names other faces. A name is a style's font file name (its folders are
// never part of it: "romans.shx", "arial.ttf", "txt") or a family; names
// compare without case, a file name also matches without its
// extension, and a name without one also matches its ".shx". A replacement is a stroke face or SHX name, a TrueType file
// (a bare file name is looked up among the installed fonts, a path is
// opened as the user gives it) or a family.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class FontMap {
public:
    // Reads the lines of a map; blank lines and lines starting with '#' are
    // skipped, and each line without '=' or with an empty side is listed in
    // `errors` (as "line N: text"). Later lines replace earlier ones.
    void Parse(const std::string& text, std::vector<std::string>* errors = nullptr);
    void Add(const std::string& name, const std::string& replacement);

    // The replacement for a name, or nullptr.
    const std::string* Find(const std::string& name) const;
    bool Empty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }

private:
    std::unordered_map<std::string, std::string> entries_;
};

// Reads a map file the user names into `map`; false, with `problem` saying
// why ("cannot be read", "line 3: x is not NAME=REPLACEMENT"), when the file
// does not read or a line is not a map entry.
bool ReadFontMapFile(const std::string& path, FontMap& map, std::string& problem);

// A font name reduced to its file name: what follows the last '/', '\\' or
// ':' of a path ("..\\..\\x.ttf" gives "x.ttf").
std::string FontFileName(const std::string& name);

// What the user chooses for the faces of a conversion: the main face's file
// (empty: the platform's own choice) and the font map.
struct FontChoices {
    std::string mainFile;
    FontMap map;
};
