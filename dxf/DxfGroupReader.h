// The lowest layer of the DXF reader: a text DXF file delivered as groups
// (a code line and a value line) from the file's bytes mapped once into
// memory, with a mark to return to and a forward search for a (0, value)
// group. A group's value is a view of its line where it lies in the file:
// nothing is copied. A binary DXF is delivered as the same groups: strings
// where they lie, numbers written as the text the text form would hold.
//
// Lines are 8-bit characters: every byte of the file is one character of the
// same value (0 to 255, the Latin-1 code point); there is no code page or
// UTF-8 decoding. A group's value holds at most 255 characters (the rest of a
// longer line: DxfReader::FullValue).
#pragma once

#include "drawing/MLineStyleColors.h"
#include "drawing/RasterImage.h"
#include "dxf/DxfPaperSpace.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class MappedFile;

constexpr int kDxfLineCapacity = 256;      // 255 characters and a NUL
// Longest value line kept whole (see DxfReader::FullValue); the rest of a
// longer line is passed over.
constexpr size_t kDxfLongValueLimit = 1 << 20;

// Leading white space, optional sign, decimal digits; no digits give 0;
// saturates at the limits of 32 bits. Over n characters, or up to a NUL.
int32_t ParseInteger(const char* text, size_t n);
int32_t ParseInteger(const char* text);
// Leading white space, then a decimal number with "." as the decimal point
// and an optional exponent; no number gives 0.0. The same value as strtod in
// the C locale, independent of the process's locale. Over n characters, or
// up to a NUL.
double ParseReal(const char* text, size_t n);
double ParseReal(const char* text);

// One group: its code and its value line (cut at 255 characters; the full
// line of a cut value is DxfReader::FullValue()). The value is a view of the
// file's bytes (not NUL-terminated) or of the group's own characters (the
// numbers of a binary file); a copy of a group views the same characters.
struct DxfGroup {
    int32_t code = 0;
    int32_t length = 0;  // characters in text
    bool cut = false;    // the value line was longer than 255 characters
    const char* text = own;

    DxfGroup() = default;
    DxfGroup(const DxfGroup& o) { *this = o; }
    DxfGroup& operator=(const DxfGroup& o) {
        if (this == &o) return *this;
        code = o.code;
        length = o.length;
        cut = o.cut;
        if (o.text >= o.own && o.text < o.own + sizeof own) {
            std::memcpy(own, o.own, sizeof own);
            text = own + (o.text - o.own);
        } else {
            text = o.text;
        }
        return *this;
    }

    std::string_view Text() const { return std::string_view(text, size_t(length)); }
    std::string Str() const { return std::string(text, size_t(length)); }
    bool Is(int32_t c, std::string_view t) const { return code == c && Text() == t; }
    bool ValueIs(std::string_view t) const { return Text() == t; }
    double Real() const { return ParseReal(text, size_t(length)); }
    int32_t Int() const { return ParseInteger(text, size_t(length)); }

    // The characters of a value the file does not hold as text.
    char own[kDxfLineCapacity] = {};
};

// How a file's ENTITIES section is read (dxf/DxfEntitySplit.h): on up to
// `threads` threads made for the read (0: as many as the machine has cores;
// 1: the calling thread alone), in parts of at least minPartBytes, after the
// first leadBytes read on the calling thread.
struct DxfReadOptions {
    unsigned threads = 0;
    int64_t minPartBytes = int64_t(4) << 20;
    int64_t leadBytes = int64_t(1) << 20;
    // When set, counts the parts read on threads of their own whose
    // entities were taken.
    int32_t* partsTaken = nullptr;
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
    // Maps the file and stands at position 0. nullptr when the path names no
    // regular file or it cannot be read.
    static std::unique_ptr<DxfReader> Open(const std::wstring& path);
    // A reader of the same file at `at`, in the same section, table and block
    // as this one and of its form (text or binary), with nothing else of
    // this reader's: for reading a part of the file on another thread.
    std::unique_ptr<DxfReader> Share(int64_t at) const;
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
    const char* FullValue(const DxfGroup& g) const { return g.cut ? fullText_ : g.text; }
    size_t FullLength(const DxfGroup& g) const { return g.cut ? fullLength_ : size_t(g.length); }

    void Mark() { mark = position; }
    void Rewind() { position = mark; }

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
    // The file's bytes (fileLength of them).
    const char* Bytes() const { return bytes_; }
    // Lets the system take back the memory of bytes [from, to) (MappedFile::
    // Release); reading them again reads them from the file.
    void Release(int64_t from, int64_t to) const;

    // Set when a byte 0 was met in a text line: the file is binary, not text DXF.
    bool sawNul = false;
    // Set when a group ran past the end of a binary file, or the
    // conversion was cancelled (`cancel`, looked at every 32 KB read).
    bool readError = false;
    const std::atomic<bool>* cancel = nullptr;
    static constexpr int64_t kCancelStep = 32768;
    // Set by a (0, SECTION) group and cleared by (0, ENDSEC) or (0, EOF): a
    // file that ends while it is set was cut short.
    bool sectionOpen = false;
    // Counts the (0, SECTION), (0, ENDSEC) and (0, EOF) groups read.
    int64_t sectionMarks = 0;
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
    int64_t position = 0;
    // How the ENTITIES section is read (DxfEntitySplit.h).
    DxfReadOptions options;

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
    // Raster images and the IMAGEDEF objects (by their handle's decimal
    // value), with IMAGEFRAME of the RASTERVARIABLES object, joined when the
    // file has been read.
    std::vector<PendingRasterImage> images;
    std::unordered_map<std::string, RasterImageDef> imageDefs;
    int32_t imageFrame = 1;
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
    int64_t LineEnd(int64_t from);
    void LookAtCancel();
    int64_t StepLineEnd(int64_t at) const;
    void NoteGroupZero(const DxfGroup& g);
    int32_t ReadBinaryGroup(DxfGroup& g);
    bool ReadBinaryBytes(unsigned char* out, int32_t n);
    bool ReadBinaryString(DxfGroup& g);
    bool ReadBinaryChunk(DxfGroup& g);
    void FailBinaryGroup(DxfGroup& g);

    std::shared_ptr<const MappedFile> file_;
    const char* bytes_ = "";
    bool open_ = false;
    int64_t cancelAt_ = 0;       // where `cancel` is looked at next
    const char* fullText_ = "";  // the whole of the last cut value
    size_t fullLength_ = 0;
    std::string chunkText_;      // a binary chunk's value as hexadecimal text
};

