#include "dwg/DwgMultiLeader.h"

namespace {

// Smallest encodings, in bits, that bound the counts read from the object.
constexpr uint64_t kBitsRoot = 22;     // two B, two 3BD, BL, BL, BD, BL
constexpr uint64_t kBitsLine = 8;      // four BL
constexpr uint64_t kBitsPoint = 6;     // 3BD
constexpr uint64_t kBitsPointPair = 12;
constexpr uint64_t kBitsBreak = 4;     // two BL
constexpr uint64_t kBitsBD = 2;

void Read3(DwgBitStream& s, DwgPoint3& p) { s.Read3BD(p.x, p.y, p.z); }
void Skip3(DwgBitStream& s) {
    DwgPoint3 p;
    Read3(s, p);
}

// The stream still holds `count` items of at least `bitsEach` bits, and the
// file's item budget has them.
bool Fits(const DwgBitStream& s, uint64_t count, uint64_t bitsEach) {
    return !s.Overrun() && s.CanHold(count, bitsEach) && s.TakeItems(count);
}

bool ReadLine(DwgBitStream& s, DwgObject& object, DwgMultiLeaderLine& line) {
    const uint32_t points = s.ReadBL();
    if (!Fits(s, points, kBitsPoint)) return false;
    line.points.resize(points);
    for (DwgPoint3& p : line.points) Read3(s, p);
    // Breaks of the line: per segment, its pairs of start and end points.
    const uint32_t breaks = s.ReadBL();
    if (!Fits(s, breaks, kBitsBreak)) return false;
    for (uint32_t i = 0; i < breaks; ++i) {
        s.ReadBL();  // segment index
        const uint32_t pairs = s.ReadBL();
        if (!Fits(s, pairs, kBitsPointPair)) return false;
        for (uint32_t k = 0; k < pairs; ++k) {
            Skip3(s);
            Skip3(s);
        }
    }
    s.ReadBL();  // line index
    if (s.release >= kDwgR2010) {
        line.leaderType = s.ReadBS();
        line.color = s.ReadCMC();
        ReadDwgRef(s, object);  // line type
        s.ReadBL();             // line weight
        s.ReadBD();             // arrow size
        ReadDwgRef(s, object);  // arrow symbol
        s.ReadBL();             // override flags
    }
    return !s.Overrun();
}

bool ReadRoot(DwgBitStream& s, DwgObject& object, DwgMultiLeaderRoot& root) {
    root.contentValid = s.ReadB();
    s.ReadB();
    Read3(s, root.connection);
    Read3(s, root.direction);
    const uint32_t breaks = s.ReadBL();
    if (!Fits(s, breaks, kBitsPointPair)) return false;
    for (uint32_t i = 0; i < breaks; ++i) {
        Skip3(s);
        Skip3(s);
    }
    s.ReadBL();  // leader index
    root.landingDistance = s.ReadBD();
    const uint32_t lines = s.ReadBL();
    if (!Fits(s, lines, kBitsLine)) return false;
    root.lines.resize(lines);
    for (DwgMultiLeaderLine& line : root.lines)
        if (!ReadLine(s, object, line)) return false;
    if (s.release >= kDwgR2010) s.ReadBS();  // attachment direction
    return !s.Overrun();
}

// The content and the leaders (the context data), then the entity's own
// settings as far as drawing takes them.
bool ReadFields(DwgBitStream& s, DwgObject& object, DwgMultiLeaderData& d) {
    if (s.release >= kDwgR2010) d.version = s.ReadBS();
    const uint32_t roots = s.ReadBL();
    if (!Fits(s, roots, kBitsRoot)) return false;
    d.roots.resize(roots);
    for (DwgMultiLeaderRoot& root : d.roots)
        if (!ReadRoot(s, object, root)) return false;
    d.overallScale = s.ReadBD();
    Read3(s, d.contentBase);
    d.textHeight = s.ReadBD();
    d.arrowSize = s.ReadBD();
    d.landingGap = s.ReadBD();
    for (int i = 0; i < 4; ++i) s.ReadBS();  // left and right attachment, alignment, attachment type
    d.hasText = s.ReadB();
    if (d.hasText) {
        d.text = s.ReadT();
        Skip3(s);  // normal
        d.textStyle = ReadDwgRef(s, object);
        Read3(s, d.textLocation);
        Read3(s, d.textDirection);
        d.textRotation = s.ReadBD();
        d.textWidth = s.ReadBD();
        d.textBoxHeight = s.ReadBD();
        d.lineSpacingFactor = s.ReadBD();
        s.ReadBS();  // line spacing style
        d.textColor = s.ReadCMC();
        d.textAlignment = s.ReadBS();
        s.ReadBS();   // flow direction
        s.ReadCMC();  // background colour
        s.ReadBD();   // background scale
        s.ReadBL();   // background transparency
        s.ReadB();    // background fill
        s.ReadB();    // background mask
        s.ReadBS();   // column type
        s.ReadB();    // automatic height
        s.ReadBD();   // column width
        s.ReadBD();   // gutter
        s.ReadB();    // flow reversed
        const uint32_t columns = s.ReadBL();
        if (!Fits(s, columns, kBitsBD)) return false;
        for (uint32_t i = 0; i < columns; ++i) s.ReadBD();
        s.ReadB();  // word break
        s.ReadB();
    } else {
        d.hasBlock = s.ReadB();
        if (d.hasBlock) {
            d.block = ReadDwgRef(s, object);
            Skip3(s);  // normal
            Read3(s, d.blockLocation);
            Read3(s, d.blockScale);
            d.blockRotation = s.ReadBD();
            d.blockColor = s.ReadCMC();
            for (int i = 0; i < 16; ++i) s.ReadBD();  // transform
        }
    }
    Skip3(s);  // base point
    Skip3(s);  // base direction
    Skip3(s);  // base vertical
    s.ReadB();  // normal reversed
    if (s.release >= kDwgR2010) {
        s.ReadBS();  // top attachment
        s.ReadBS();  // bottom attachment
    }
    // The entity's settings.
    d.style = ReadDwgRef(s, object);
    d.overrides = s.ReadBL();
    d.leaderType = s.ReadBS();
    d.leaderColor = s.ReadCMC();
    ReadDwgRef(s, object);  // line type
    s.ReadBL();             // line weight
    d.landingEnabled = s.ReadB();
    d.doglegEnabled = s.ReadB();
    d.doglegLength = s.ReadBD();
    ReadDwgRef(s, object);  // arrowhead
    d.defaultArrowSize = s.ReadBD();
    d.contentType = s.ReadBS();
    return !s.Overrun();
}

}  // namespace

void DecodeDwgMultiLeader(DwgBitStream& s, DwgObject& object) {
    DwgMultiLeaderData* d = BeginDwgEntity<DwgMultiLeaderData>(s, object);
    if (!d) return;
    // Copies: what runs past its stream marks only the copy.
    DwgBitStream data = s;
    DwgBitStream strings = s.strings ? *s.strings : DwgBitStream();
    DwgBitStream handles = DwgHandleStreamOf(s, object, object.entity->bitSize);
    data.strings = s.strings ? &strings : nullptr;
    data.handles = &handles;
    ReadDwgEntityHandleData(data, object);
    if (handles.Overrun()) return;
    d->complete = ReadFields(data, object, *d) && !data.Overrun() && !strings.Overrun() && !handles.Overrun();
}

void DecodeDwgTable(DwgBitStream& s, DwgObject& object) {
    DwgInsertData* d = BeginDwgEntity<DwgInsertData>(s, object);
    if (!d) return;
    // The layout of R2010 and later keeps the table's data in a form that
    // is not read: such a table keeps no block and is not drawn.
    if (s.release >= kDwgR2010) return;
    DwgBitStream data = s;
    if (!DecodeInsertFields(data, *d, false) || data.Overrun()) return;
    // The references follow the cell data, which is stepped over.
    DwgBitStream handles = DwgHandleStreamOf(s, object, object.entity->bitSize);
    data.handles = &handles;
    ReadDwgEntityHandleData(data, object);
    DwgHandleRef* block = ReadDwgRef(data, object);
    if (!handles.Overrun()) d->blockHeader = block;
}
