/*
 * Decides by string rules alone whether a style's text gets the main face, a stroke face or a
 * TrueType request. ChooseFace asks the font map by file and then by family, and a hit goes
 * through FromReplacement and ends the search. Without a hit the family is weighed before the
 * file, unless the file looks like an SHX font. TrueTypeFileFace turns file names into family and
 * flags on both routes, and Key folds a choice into a string that can be compared.
 */
#include "render/FaceChoice.h"

#include "render/StrokeFont.h"

#include <cctype>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The result keeps its dot and is lower case: "ARIAL.TTF" gives ".ttf". A name without a dot gives
// an empty string, which ChooseFace reads as an SHX name.
std::string Extension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(fileName.substr(dot));
}

std::string Stem(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

struct KnownFile {
    const char* stem;
    const char* family;
    bool bold, italic;
};

// Font files of Windows that drawings name, and their faces.
const KnownFile kKnownFiles[] = {
    {"arial", "Arial", false, false},          {"arialbd", "Arial", true, false},
    {"ariali", "Arial", false, true},          {"arialbi", "Arial", true, true},
    {"arialn", "Arial Narrow", false, false},  {"ariblk", "Arial Black", false, false},
    {"times", "Times New Roman", false, false}, {"timesbd", "Times New Roman", true, false},
    {"timesi", "Times New Roman", false, true}, {"timesbi", "Times New Roman", true, true},
    {"cour", "Courier New", false, false},     {"courbd", "Courier New", true, false},
    {"couri", "Courier New", false, true},     {"courbi", "Courier New", true, true},
    {"calibri", "Calibri", false, false},      {"calibrib", "Calibri", true, false},
    {"calibrii", "Calibri", false, true},      {"calibriz", "Calibri", true, true},
    {"cambria", "Cambria", false, false},      {"cambriab", "Cambria", true, false},
    {"verdana", "Verdana", false, false},      {"verdanab", "Verdana", true, false},
    {"tahoma", "Tahoma", false, false},        {"tahomabd", "Tahoma", true, false},
    {"georgia", "Georgia", false, false},      {"georgiab", "Georgia", true, false},
    {"segoeui", "Segoe UI", false, false},     {"segoeuib", "Segoe UI", true, false},
    {"simsun", "SimSun", false, false},        {"simhei", "SimHei", false, false},
    {"simfang", "FangSong", false, false},     {"simkai", "KaiTi", false, false},
    {"msyh", "Microsoft YaHei", false, false}, {"msyhbd", "Microsoft YaHei", true, false},
    {"mingliu", "MingLiU", false, false},      {"msgothic", "MS Gothic", false, false},
    {"msmincho", "MS Mincho", false, false},   {"gulim", "Gulim", false, false},
    {"batang", "Batang", false, false},        {"malgun", "Malgun Gothic", false, false},
};

bool IsTrueTypeExtension(const std::string& ext) { return ext == ".ttf" || ext == ".ttc" || ext == ".otf"; }

// What a map's replacement names.
FaceChoice FromReplacement(const std::string& r, const TextStyleFont& font) {
    FaceChoice c;
    c.main = false;
    const std::string file = FontFileName(r);
    const std::string ext = Extension(file);
    // Tested before the path check, so a replacement such as "fonts/romans.shx" becomes a stroke
    // face by its file name and its folder is dropped.
    if (ext == ".shx" || IsStrokeFaceName(r)) {
        c.stroke = true;
        c.strokeFace = StrokeFaceFor(file);
        return c;
    }
    // The two differ only when r holds a '/', '\\' or ':', since FontFileName cuts nowhere else.
    if (file != r) {  // a path the user gives
        c.trueType.path = r;
        return c;
    }
    if (IsTrueTypeExtension(ext)) {
        c.trueType = TrueTypeFileFace(file);
        c.trueType.file = file;
        return c;
    }
    // A bare family name says nothing of weight or slant, so they come from the style; for a
    // TrueType file they come from the file's name.
    c.trueType.family = r;
    c.trueType.bold = font.bold;
    c.trueType.italic = font.italic;
    return c;
}

}  // namespace

// File and family are lowered because case does not tell fonts apart there, while the path keeps
// its case. A choice of arialbd.ttf gives "|arialbd.ttf|arial|b". The stroke fallback is part of
// the key, as two requests equal in all else may still end in different faces.
std::string FaceChoice::Key() const {
    if (main) return std::string();
    if (stroke) return "stroke:" + strokeFace;
    return trueType.path + "|" + Lower(trueType.file) + "|" + Lower(trueType.family) + "|" +
           (trueType.bold ? "b" : "") + (trueType.italic ? "i" : "") + (strokeIfMissing ? "|" + strokeFace : "");
}

FaceRequest TrueTypeFileFace(const std::string& name) {
    FaceRequest r;
    const std::string file = FontFileName(name);
    const std::string stem = Lower(Stem(file));
    r.family = Stem(file);
    // The table's stems are lower case and differ from one another, so at most one entry matches;
    // without a match the family keeps the case it was written in.
    for (const KnownFile& k : kKnownFiles)
        if (stem == k.stem) {
            r.family = k.family;
            r.bold = k.bold;
            r.italic = k.italic;
        }
    return r;
}

FaceChoice ChooseFace(const TextStyleFont& font, const FontMap& map) {
    const std::string file = FontFileName(font.file);
    if (const std::string* r = file.empty() ? nullptr : map.Find(file)) return FromReplacement(*r, font);
    if (const std::string* r = font.family.empty() ? nullptr : map.Find(font.family)) return FromReplacement(*r, font);
    FaceChoice c;
    const std::string ext = Extension(file);
    // Both "txt" and "romans.shx" count as SHX files, and for them the family is passed over in
    // favour of the file.
    const bool shxFile = !file.empty() && (ext.empty() || ext == ".shx");
    if (!font.family.empty() && !shxFile) {
        // The family and flags of the extended data say more than the file;
        // some programs keep an SHX name there, with no file.
        c.main = false;
        if (file.empty() && IsKnownShxName(font.family)) {
            c.stroke = true;
            c.strokeFace = StrokeFaceFor(font.family);
            return c;
        }
        if (file.empty() && Extension(font.family).empty()) {
            c.strokeIfMissing = true;
            c.strokeFace = StrokeFaceFor(font.family);
        }
        c.trueType.family = font.family;
        c.trueType.bold = font.bold;
        c.trueType.italic = font.italic;
        // The file is the regular face's; a bold or italic one is found by family.
        if (IsTrueTypeExtension(ext) && !font.bold && !font.italic) c.trueType.file = file;
        return c;
    }
    // Reached with an empty file only when the family is empty too, so the main face stands.
    if (file.empty()) return c;
    c.main = false;
    if (ext.empty() || ext == ".shx") {
        c.stroke = true;
        c.strokeFace = StrokeFaceFor(file);
        return c;
    }
    // Any other extension still yields a family from the stem, but only TrueType ones are also
    // asked for by file.
    c.trueType = TrueTypeFileFace(file);
    if (IsTrueTypeExtension(ext)) c.trueType.file = file;
    return c;
}
