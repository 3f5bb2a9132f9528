/*
 * Looks up and sets keys in INI text held as one string, without touching any file. Both
 * operations split the text into lines that remember their byte ranges, find the first matching
 * section, and walk its lines up to the next section header. Reading returns the parsed value,
 * while writing uses the ranges to splice one line into a copy, leaving the other lines as they
 * were.
 */
#include "platform/IniText.h"

#include <vector>

namespace ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Bytes outside A to Z pass unchanged, so matching does not depend on the locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// One line of the text, with the range it covers (line ending included).
struct Line {
    size_t begin = 0, end = 0;  // [begin, end) including the line ending
    enum Kind { Other, Section, Entry } kind = Other;
    std::string name;   // section or key name
    bool hasValue = false;
    std::string value;
};

// The ranges adjoin and cover the whole text, blank lines included, which is what lets SetString
// rebuild it from substrings.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = (nl == std::string::npos) ? text.size() : nl + 1;
        Line line;
        line.begin = pos;
        line.end = end;
        std::string body = Trim(text.substr(pos, end - pos));
        if (!body.empty()) {
            // A line such as "[abc" without a closing bracket is not a header and falls through to
            // be an entry. Text after the first "]" is ignored.
            size_t close = body[0] == '[' ? body.find(']', 1) : std::string::npos;
            if (close != std::string::npos) {
                line.kind = Line::Section;
                line.name = body.substr(1, close - 1);
            } else {
                line.kind = Line::Entry;
                // The first "=" splits the line: "a=b=c" has the name "a" and the value "b=c".
                size_t eq = body.find('=');
                if (eq == std::string::npos) {
                    line.name = body;
                } else {
                    line.name = Trim(body.substr(0, eq));
                    line.hasValue = true;
                    line.value = Trim(body.substr(eq + 1));
                }
            }
        }
        lines.push_back(line);
        pos = end;
    }
    return lines;
}

std::string Cut(std::string s, size_t capacity) {
    // Without this test, capacity - 1 would wrap to the largest size and nothing would be cut.
    if (capacity == 0) return std::string();
    if (s.size() > capacity - 1) s.resize(capacity - 1);
    return s;
}

// Index of the first line of the first section named `section`, or lines.size().
size_t FindSection(const std::vector<Line>& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && SameName(lines[i].name, section)) return i;
    return lines.size();
}

}  // namespace

std::string GetString(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& defaultValue, size_t capacity) {
    std::string wantedSection = Trim(section), wantedKey = Trim(key);
    std::vector<Line> lines = SplitLines(text);
    size_t s = FindSection(lines, wantedSection);
    // When no section matched, `s` is lines.size(), so the loop does not run and the default is
    // returned.
    for (size_t i = s + 1; i < lines.size() && lines[i].kind != Line::Section; ++i) {
        const Line& line = lines[i];
        if (line.kind != Line::Entry || !SameName(line.name, wantedKey)) continue;
        // The search stops here, so a later line giving the same key a value is not used.
        if (!line.hasValue) break;  // a bare key reads as missing
        std::string value = line.value;
        // A lone quote is too short to be a pair and is kept. One pair is removed, after trimming,
        // so blanks inside the quotes survive.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        return Cut(value, capacity);
    }
    // Only spaces are dropped from the end here; a trailing tab stays.
    std::string def = defaultValue;
    while (!def.empty() && def.back() == ' ') def.pop_back();
    return Cut(def, capacity);
}

std::string SetString(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& value) {
    std::string wantedSection = Trim(section), wantedKey = Trim(key);
    size_t v = 0;
    while (v < value.size() && IsBlank(value[v])) ++v;
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string entry = wantedKey + "=" + value.substr(v) + eol;

    std::vector<Line> lines = SplitLines(text);
    size_t s = FindSection(lines, wantedSection);
    if (s == lines.size()) {
        std::string out = text;
        // The header must start on a line of its own, or it would be joined to an unfinished last
        // line and not be seen as a section.
        if (!out.empty() && out.back() != '\n') out += eol;
        out += "[" + wantedSection + "]" + eol + entry;
        return out;
    }
    // Blank lines do not move this point, so a new key goes before the blank lines that part two
    // sections. Comment lines parse as entries and do move it.
    size_t insertAt = lines[s].end;  // after the header, or after the last entry
    for (size_t i = s + 1; i < lines.size() && lines[i].kind != Line::Section; ++i) {
        const Line& line = lines[i];
        if (line.kind != Line::Entry) continue;
        // A bare key matches as well and gains its "=" and value, though GetString reads it as
        // missing.
        if (SameName(line.name, wantedKey)) {
            // The key keeps the spelling it has in the file.
            std::string replaced = line.name + "=" + value.substr(v);
            // A text that ended without a line ending still does after its last line is replaced.
            bool lastLineWithoutEnding = line.end == text.size() && text.back() != '\n';
            if (!lastLineWithoutEnding) replaced += eol;
            return text.substr(0, line.begin) + replaced + text.substr(line.end);
        }
        insertAt = line.end;
    }
    std::string head = text.substr(0, insertAt);
    // Needed when the insertion point is the end of a text whose last line is unfinished.
    if (!head.empty() && head.back() != '\n') head += eol;
    return head + entry + text.substr(insertAt);
}

}  // namespace ini
