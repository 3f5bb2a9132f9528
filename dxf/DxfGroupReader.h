// The lowest layer of the DXF reader: a text DXF file delivered as groups
// (a code line and a value line) through one 32,768-byte window, with a mark
// to return to and a forward search for a (0, value) group. A binary DXF is
// delivered as the same groups: each value decoded and written as the text
// the text form would hold.
//
// Lines are held as 8-bit characters: every byte of the file is one
// character of the same value (0 to 255, the Latin-1 code point); there is no
// code page or UTF-8 decoding. Every line buffer holds at most 255 characters
// and a terminating NUL.
#pragma once

#include "drawing/MLineStyleColors.h"
#include "dxf/DxfPaperSpace.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

constexpr int kDxfLineCapacity = 256;      // 255 characters and a NUL
constexpr int64_t kDxfWindowSize = 32768;
// Longest value line kept whole (see DxfReader::FullValue); the rest of a
// longer line is passed over.
constexpr size_t kDxfLongValueLimit = 1 << 20;

// One group: its code and its value line (cut at 255 characters; the full
// line of a cut value is DxfReader::FullValue()).
struct DxfGroup {
    int32_t code = 0;
    int32_t length = 0;  // characters in value
    bool cut = false;    // the value line was longer than 255 characters
    char value[kDxfLineCapacity] = {};

    bool Is(int32_t c, const char* text) const {
        return code == c && std::strcmp(value, text) == 0;
    }
    bool ValueIs(const char* text) const { return std::strcmp(value, text) == 0; }
};

// Section kinds (sectionKind).
namespace DxfSection {
constexpr uint32_t None = 0, Header = 1, Tables = 4, Blocks = 8, Entities = 16, Objects = 32, Other = 64;
}
// Table kinds (tableKind).
namespace DxfTable {
constexpr uint32_t None = 0, DimStyle = 4, Layer = 8, LType = 16, Style = 32, Other = 512;
}

class mmMLine;
struct DxfFileFacts;

// The element colours of one MLINESTYLE object: per element its colour
// index (62) and true colour (420).
using DxfMLineStyle = MLineStyleColors;

// A multiline read before the styles (OBJECTS comes last): its style handle
// (340) and name (2).
struct DxfStyledMLine {
    std::shared_ptr<mmMLine> mline;
    std::string styleHandle, styleName;
};

class DxfReader {
public:
    // Opens the file for reading and fills the window from position 0.
    // nullptr when the path names no regular file or it cannot be read.
    static std::unique_ptr<DxfReader> Open(const std::wstring& path);
    ~DxfReader();

    // Delivers the next line into buf (kDxfLineCapacity characters) and steps
    // past it and its line end (LF, CR LF or a lone CR). At the end of the file
    // an empty line. False when the line was cut at 255 characters: the rest
    // of it is then delivered by the next call as a line of its own.
    bool ReadLine(char* buf, int32_t* length = nullptr);

    // Reads a code line and a value line into g and returns the code. When
    // the code line is cut, g keeps the code and value it held before. A value
    // line longer than 255 characters is consumed whole: g holds its first
    // 255 characters and FullValue() the line (up to kDxfLongValueLimit).
    int32_t ReadGroup(DxfGroup& g);
    // The value of the group just read, not cut at 255 characters.
    const char* FullValue(const DxfGroup& g) const { return g.cut ? longValue_.c_str() : g.value; }
    size_t FullLength(const DxfGroup& g) const { return g.cut ? longValue_.size() : size_t(g.length); }

    void Mark() { mark = position; }
    void Rewind();

    // Searches forward for a group (0, wanted). Found: true, the position just
    // after the value line. Not found: false and the position where the search
    // began; a cut code line ends the search with false where it stands.
    // A group (0, stop1) or (0, stop2) ends the search as not found: searches
    // for the records of one table or section stay inside it.
    bool FindGroupZero(const char* wanted, const char* stop1 = nullptr, const char* stop2 = nullptr);

    // True when the file was closed cleanly (no read error on the way).
    bool Close();

    bool AtEnd() const { return position >= fileLength; }
    int64_t Remaining() const { return fileLength - position; }

    // Set when a byte 0 was met: the file is binary, not text DXF.
    bool sawNul = false;
    // Set when a read of the file failed or delivered less than its length,
    // or the conversion was cancelled (`cancel`, looked at every window).
    bool readError = false;
    const std::atomic<bool>* cancel = nullptr;
    // Set by a (0, SECTION) group and cleared by (0, ENDSEC) or (0, EOF): a
    // file that ends while it is set was cut short.
    bool sectionOpen = false;
    // The last ReadGroup found its code line cut (the group was not read).
    bool lastCodeCut = false;
    // Set when the file starts with the binary DXF sentinel: ReadGroup then
    // decodes binary groups (positions stay byte offsets in the file).
    bool binarySentinel = false;
    // Binary group codes are 2 bytes (from R13 on); otherwise 1 byte, and
    // 255 followed by a 2-byte code.
    bool binaryShortCodes = true;

    int64_t fileLength = 0;
    int64_t mark = 0;
    uint32_t sectionKind = 0;
    uint32_t tableKind = 0;
    uint32_t insideBlock = 0;
    int32_t windowCount = 0;
    int64_t windowStart = 0;
    int64_t position = 0;

    // Number of window fills from the file (for tests of Rewind).
    int64_t fileReads = 0;

    // Multilines and the styles of the OBJECTS section (by "H" and the
    // upper-case handle, and by "N" and the upper-case name), joined when
    // the file has been read.
    std::vector<DxfStyledMLine> styledMLines;
    // The names of the blocks by the upper-case handle of their block record
    // (the owner, 330, of each BLOCK record), for references by handle.
    std::unordered_map<std::string, std::string> blockNamesByRecord;
    // The names of the text styles by their upper-case handles (group 5 of
    // each STYLE record), for the dimension styles and multileaders.
    std::unordered_map<std::string, std::string> textStylesByHandle;
    std::unordered_map<std::string, DxfMLineStyle> mlineStyles;
    // Paper space and the layouts, joined into the drawing after the read.
    DxfPaperSpace paper;
    // When set, the sections' readers note there what the file stores
    // beyond the drawing.
    DxfFileFacts* facts = nullptr;

    // The group most recently read by the entity dispatch and the entity
    // record readers. Reset when the reader opens, so nothing of one read
    // reaches the next.
    DxfGroup current;

private:
    DxfReader() = default;
    void FillWindowAt(int64_t start);
    bool EnsureByte();
    void SkipLineEnd();
    void ConsumeRestOfLine(std::string* keep);
    void NoteGroupZero(const DxfGroup& g);
    int32_t ReadBinaryGroup(DxfGroup& g);
    bool ReadBinaryBytes(unsigned char* out, int32_t n);
    bool ReadBinaryString(DxfGroup& g);
    bool ReadBinaryChunk(DxfGroup& g);
    void FailBinaryGroup(DxfGroup& g);

    std::filebuf file_;
    bool open_ = false;
    int64_t filePos_ = 0;       // where the next file read starts
    std::string longValue_;
    char window_[kDxfWindowSize];
};

// Leading white space, optional sign, decimal digits; no digits give 0;
// saturates at the limits of 32 bits.
int32_t ParseInteger(const char* text);
// Leading white space, then a decimal number with "." as the decimal point
// and an optional exponent; no number gives 0.0. The same value as strtod in
// the C locale, independent of the process's locale.
double ParseReal(const char* text);
