/*
 * Keeps a table from font names to replacements. Add and Find both pass names through Key, so
 * outer spaces, folders and letter case drop out before entries are compared. Parse splits text
 * into lines for Add, and ReadFontMapFile feeds it a whole file and reports the first bad line.
 */
#include "render/FontMap.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string Key(const std::string& name) {
    std::string k = FontFileName(Trim(name));
    for (char& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

}  // namespace

std::string FontFileName(const std::string& name) {
    const size_t cut = name.find_last_of("/\\:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

void FontMap::Add(const std::string& name, const std::string& replacement) {
    const std::string k = Key(name);
    // A name that reduces to nothing, such as "fonts/", is dropped silently; the replacement keeps
    // its case and folders.
    if (!k.empty()) entries_[k] = Trim(replacement);
}

void FontMap::Parse(const std::string& text, std::vector<std::string>* errors) {
    size_t pos = 0, number = 0;
    // The test includes the end so that a last line without a newline is read; pos then becomes
    // size + 1 and ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        ++number;
        // Trimming also removes the '\r' of Windows line ends, which the binary read leaves in.
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        const std::string name = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        if (name.empty() || value.empty()) {
            if (errors) errors->push_back("line " + std::to_string(number) + ": " + line);
            continue;
        }
        Add(name, value);
    }
}

bool ReadFontMapFile(const std::string& path, FontMap& map, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    map.Parse(text.str(), &errors);
    // Good lines are already in the map by now, and stay there when this returns false.
    if (!errors.empty()) {
        problem = errors.front() + " is not NAME=REPLACEMENT";
        return false;
    }
    return true;
}

const std::string* FontMap::Find(const std::string& name) const {
    const std::string k = Key(name);
    if (k.empty()) return nullptr;
    auto it = entries_.find(k);
    const size_t dot = k.rfind('.');
    // "romans.shx" finds "romans", and a name without an extension (an SHX
    // name) finds its ".shx".
    if (it == entries_.end() && dot != std::string::npos && dot > 0) it = entries_.find(k.substr(0, dot));
    if (it == entries_.end() && dot == std::string::npos) it = entries_.find(k + ".shx");
    // The pointer survives later additions of other names, as rehashing an unordered_map does not
    // move its elements.
    return it == entries_.end() ? nullptr : &it->second;
}
