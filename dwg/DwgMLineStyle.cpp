#include "dwg/DwgMLineStyle.h"

#include "drawing/MLineStyleColors.h"

namespace {

// Smallest encoding of an element, in bits: BD, a CMC (a BS, from R2004 on
// also a BL and a byte) and, before R2018, a BS.
uint64_t MinElementBits(int32_t release) {
    uint64_t bits = 2 + 2;
    if (release >= kDwgR2004) bits += 2 + 8;
    if (release < kDwgR2018) bits += 2;
    return bits;
}

// The colour index of a CMC: before R2004 the index itself; from R2004 on
// the method byte of the colour word says by layer, by block or an index.
int32_t ColorIndex(const DwgColor& c, int32_t release) {
    if (release < kDwgR2004) return int32_t(c.value);
    switch (c.method) {
    case 0xC0: return 256;
    case 0xC1: return 0;
    case 0xC3: return int32_t(c.value & 0xFF);
    default: return c.value <= 256 ? int32_t(c.value) : 0;
    }
}

}  // namespace

void DecodeDwgMLineStyle(DwgBitStream& s, DwgObject& object) {
    DwgMLineStyle* d = BeginDwgNonGraphical<DwgMLineStyle>(s, object);
    if (!d) return;
    const int32_t release = s.release;
    d->name = s.ReadT();
    d->description = s.ReadT();
    d->flags = s.ReadBS();
    d->fillColor = s.ReadCMC();
    d->startAngle = s.ReadBD();
    d->endAngle = s.ReadBD();
    const uint32_t count = s.ReadRC();
    // A count the rest of the object cannot hold loses the elements and
    // the references behind them, not the object.
    if (s.Overrun() || !s.CanHold(count, MinElementBits(release)) || !s.TakeItems(count)) return;
    d->elements.resize(count);
    for (DwgMLineStyleElement& e : d->elements) {
        e.offset = s.ReadBD();
        e.color = s.ReadCMC();
        if (release < kDwgR2018) e.lineTypeIndex = int16_t(s.ReadBS());
    }
    if (s.Overrun()) {
        // Elements that run past the object lose this style only.
        d->elements.clear();
        s.ClearOverrun();
        return;
    }
    d->owner = ReadDwgRef(s, object);
    ReadDwgHandleRefs(s, object.common->reactorCount, &object, *object.file, d->reactors);
    if (release < kDwgR2004 || !object.common->noExtensionDictionary) d->extensionDictionary = ReadDwgRef(s, object);
    if (release >= kDwgR2018)
        for (DwgMLineStyleElement& e : d->elements) e.lineType = ReadDwgRef(s, object);
    d->elementsRead = true;
}

void DwgMLineStyleColors(const DwgMLineStyle& style, int32_t release, MLineStyleColors& out) {
    out.colorIndex.clear();
    out.trueColor.clear();
    if (!style.elementsRead) return;
    for (const DwgMLineStyleElement& e : style.elements) {
        out.colorIndex.push_back(ColorIndex(e.color, release));
        out.trueColor.push_back(e.color.trueRgb);
    }
}
