/*
 * Walks the header variables as one fixed sequence of encoded values, keeps the few the rest of
 * the program uses and reads past the others. Values are bit-packed with no lengths or tags, so
 * each field a release stores must be consumed in its exact encoding and order; one wrong count
 * shifts everything read after it. The decoder mixes counted runs on the helper with direct reads
 * on the stream, and both advance the same position. Release tests switch single fields or whole
 * rows on and off. Results go to `file.header`, whose reference list grows as handles are read.
 */
#include "dwg/DwgHeaderVariables.h"

namespace {

// Reads runs of one encoding; the values are not kept.
struct HeaderReader {
    // A reference, not a copy: the decoder's own reads between runs continue exactly where the
    // last run stopped.
    DwgBitStream& s;
    DwgFile& file;

    void B(int n) { for (int i = 0; i < n; ++i) s.ReadB(); }
    void RC(int n) { for (int i = 0; i < n; ++i) s.ReadRC(); }
    void RS(int n) { for (int i = 0; i < n; ++i) s.ReadRS(); }
    void RD(int n) { for (int i = 0; i < n; ++i) s.ReadRD(); }
    void BS(int n) { for (int i = 0; i < n; ++i) s.ReadBS(); }
    void BL(int n) { for (int i = 0; i < n; ++i) s.ReadBL(); }
    void BD(int n) { for (int i = 0; i < n; ++i) s.ReadBD(); }
    void T(int n) { for (int i = 0; i < n; ++i) s.ReadT(); }
    void CMC(int n) { for (int i = 0; i < n; ++i) s.ReadCMC(); }
    DwgHandleRef* H() {
        DwgHandleRef* ref = ReadDwgHandleRef(s, nullptr, file);
        file.header.references.push_back(ref);
        return ref;
    }
    // Drops the returned pointers, but each reference has already joined the header's list. `H(1)`
    // picks this overload; `H()` is the one to call when the pointer is needed.
    void H(int n) { for (int i = 0; i < n; ++i) H(); }
    // A reference that stays in the data stream when the header keeps its
    // references apart (HANDSEED).
    void DataH() {
        // With `handles` null the reference is taken from the data stream. The pointer must be put
        // back, or the references after it would be read from the data too.
        DwgBitStream* handles = s.handles;
        s.handles = nullptr;
        H();
        s.handles = handles;
    }
};

}  // namespace

void DecodeDwgHeaderVariables(DwgBitStream& s, DwgFile& file) {
    HeaderReader r{s, file};
    const int32_t rel = s.release;
    const bool r13only = rel == kDwgR13;
    // This and the other range tests rely on the release constants rising with the releases.
    const bool r13r14 = rel <= kDwgR14;
    const bool r14r2000 = rel == kDwgR14 || rel == kDwgR2000;
    const bool r14on = rel >= kDwgR14;
    const bool r2000on = rel >= kDwgR2000;
    const bool r2004on = rel >= kDwgR2004;
    const bool before2004 = rel < kDwgR2004;
    const bool r2007on = rel >= kDwgR2007;
    const bool r2010on = rel >= kDwgR2010;

    if (rel >= kDwgR2013) s.ReadBLL();  // REQUIRED VERSIONS

    r.BD(4); r.T(4); r.BL(2);                                   // 1
    if (r13r14) r.BS(1);                                        // 2
    if (before2004) r.H(1);                                     // 3
    r.B(2);                                                     // 4
    if (r13r14) r.B(1);
    r.B(5);
    // A kept value counts as one item of its row, so the runs on either side must not include it.
    file.header.paperLineTypeScale = s.ReadB();                 // PSLTSCALE
    r.B(1);
    if (r13r14) r.B(1);
    if (r2004on) r.B(1);
    r.B(4);
    if (r13r14) r.B(2);
    r.B(2);
    if (r13r14) r.B(1);
    r.B(3);
    if (r13r14) r.B(1);
    r.B(2);
    // R13 and R14 each read two shorts in this row, R2000 one, later releases none.
    if (r13only) r.BS(1);                                       // 5
    if (r14r2000) r.BS(1);
    if (r13r14) r.BS(1);
    r.BS(4);                                                    // 6
    // R13 and R14 take two shorts a pass, four in all; later releases take two in all.
    for (int i = 0; i < 2; ++i) {
        r.BS(1);
        if (r13r14) r.BS(1);
    }
    // From R2004 on the short before PDMODE is ATTMODE (the run above
    // begins with PROXYGRAPHICS); before, it is PDMODE itself.
    if (r2004on) r.BS(1);
    file.header.pointMode = s.ReadBS();                         // PDMODE
    if (r13r14) r.BS(1);
    if (r2004on) r.BL(3);                                       // 7
    r.BS(19);                                                   // 8
    file.header.lineTypeScale = s.ReadBD();                     // LTSCALE
    r.BD(6);
    file.header.pointSize = s.ReadBD();                         // PDSIZE
    r.BD(13);
    if (!r2007on) r.T(1);
    r.BL(4);                                                    // 9
    if (r2004on) r.BL(3);
    r.BL(4);
    r.CMC(1); r.DataH(); r.H(3);                                // 10
    if (r2007on) r.H(1);
    r.H(2);
    if (r2000on) r.BD(1);                                       // 11
    r.BD(9); r.RD(4); r.BD(10); r.H(1);                         // 12
    if (r2000on) { r.H(1); r.BS(1); r.H(1); r.BD(18); }         // 13
    r.BD(9); r.RD(4); r.BD(10); r.H(1);                         // 14
    if (r2000on) { r.H(1); r.BS(1); r.H(1); r.BD(18); r.T(2); } // 15
    if (r13r14) {                                               // 16
        r.B(11); r.RC(2); r.B(2); r.RC(3); r.B(1); r.RC(4); r.BS(6); r.H(1);
    }
    r.BD(9);                                                    // 17
    if (r2007on) { r.BD(2); r.BS(1); r.CMC(1); }
    if (r2000on) { r.B(6); r.BS(3); }                           // 18
    if (r2007on) r.BS(1);
    r.BD(8);                                                    // 19
    if (r13r14) r.T(5);                                         // 20
    if (r2000on) { r.BD(1); r.B(1); r.BS(1); r.B(4); }          // 21
    r.CMC(3);                                                   // 22
    if (r2000on) { r.BS(11); r.B(2); r.BS(4); r.B(1); r.BS(1); } // 23
    if (r2007on) r.B(1);
    if (r2010on) { r.B(1); r.BD(1); r.T(1); r.BD(1); r.T(1); }
    // Five references for R2000 and R2004, eight from R2007 on.
    if (r2000on) r.H(5);                                        // 24
    if (r2007on) r.H(3);
    if (r2000on) r.BS(2);
    // The index is the position in the stored order, so the array's users depend on this sequence.
    for (int i = 0; i < 9; ++i) file.header.tableControls[i] = r.H();  // 25
    if (before2004) r.H(1);                                     // 26
    r.H(3);                                                     // 27
    if (r2000on) { r.BS(2); r.T(2); r.H(3); }                   // 28
    if (r2004on) r.H(2);                                        // 29
    if (r2000on) {                                              // 30
        // The flags: ENDCAPS in bits 5 and 6, JOINSTYLE in 7 and 8;
        // LWDISPLAY is on unless bit 0x200 is set.
        const uint32_t flags = s.ReadBL();
        // For example, flags 0xC0 give endCaps 2 (6 & 3), joinStyle 1 and, with 0x200 clear,
        // lineWeightDisplay 1.
        file.header.endCaps = int32_t((flags >> 5) & 3);
        file.header.joinStyle = int32_t((flags >> 7) & 3);
        file.header.lineWeightDisplay = (flags & 0x200) == 0 ? 1 : 0;
        r.BS(1);
        // The reference is stored only when this short is 3; reading it otherwise would take the
        // next row's reference in its place.
        if (s.ReadBS() == 3) r.H(1);
        r.T(2);
    }
    if (r2004on) { r.RC(6); r.BS(2); r.RC(2); r.T(1); }         // 31
    r.H(5);                                                     // 32
    if (r14on) r.BS(4);                                         // 33
    r.RS(1);                                                    // 34
    // Set only after the last row; an overrun on the way stays recorded in the caller's stream.
    file.header.decoded = true;
}
