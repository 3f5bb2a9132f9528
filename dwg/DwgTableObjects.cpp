#include "dwg/DwgTableObjects.h"

namespace {

bool HasExtensionDictionary(const DwgBitStream& s, const DwgObject& object) {
    return s.release < kDwgR2004 || !object.common->noExtensionDictionary;
}

void Skip(DwgBitStream& s, int count, uint8_t (DwgBitStream::*read)()) {
    for (int i = 0; i < count; ++i) (s.*read)();
}
void SkipBS(DwgBitStream& s, int count) { for (int i = 0; i < count; ++i) s.ReadBS(); }
void SkipT(DwgBitStream& s, int count) { for (int i = 0; i < count; ++i) s.ReadT(); }

// The references of a table control: owner, extension dictionary, entries.
template <class Control>
void ReadControlReferences(DwgBitStream& s, DwgObject& object, Control& d) {
    d.owner = ReadDwgRef(s, object);
    if (HasExtensionDictionary(s, object)) d.extensionDictionary = ReadDwgRef(s, object);
    ReadDwgHandleRefs(s, d.entryCount, &object, *object.file, d.entries);
}

// The name and flags every table record starts with. From R2007 on no
// xref index follows the 64 flag: the dependency bit comes right after it
// (the data of every LAYER, BLOCK_HEADER and DIMSTYLE of the R2010 to R2018
// drawings then ends exactly where the string stream starts).
void ReadEntryName(DwgBitStream& s, DwgTableEntry& d) {
    d.name = s.ReadT();
    d.flag64 = s.ReadB();
    if (s.release < kDwgR2007) d.xrefIndex = s.ReadBS();
    d.dependent = s.ReadB();
}

// The references every table record's handle data starts with: owner,
// reactors, extension dictionary.
void ReadEntryReferences(DwgBitStream& s, DwgObject& object, DwgTableEntry& d) {
    d.owner = ReadDwgRef(s, object);
    ReadDwgHandleRefs(s, object.common->reactorCount, &object, *object.file, d.reactors);
    if (HasExtensionDictionary(s, object)) d.extensionDictionary = ReadDwgRef(s, object);
}

void DecodeTableControl(DwgBitStream& s, DwgObject& object, bool dimStyles) {
    DwgTableControl* d = BeginDwgNonGraphical<DwgTableControl>(s, object);
    if (!d) return;
    d->entryCount = s.ReadBS();
    // A dimension style table holds a count of more references (hard
    // owners) that follow its entries.
    const uint32_t more = dimStyles && s.release >= kDwgR2000 ? s.ReadRC() : 0;
    ReadControlReferences(s, object, *d);
    std::vector<DwgHandleRef*> owned;
    ReadDwgHandleRefs(s, more, &object, *object.file, owned);
}

// The nine BD of the dimension style that hold DIMASZ, DIMEXO, DIMEXE, DIMDLE.
void ReadDimensionDistances(DwgBitStream& s, DwgDimStyle& d) {
    for (int i = 1; i <= 9; ++i) {
        const double v = s.ReadBD();
        if (i == 2) d.DIMASZ = v;
        else if (i == 3) d.DIMEXO = v;
        else if (i == 5) d.DIMEXE = v;
        else if (i == 7) d.DIMDLE = v;
    }
}

// The eight BD that start with DIMTXT and end with DIMGAP (DIMTSZ the third).
void ReadTextDistances(DwgBitStream& s, DwgDimStyle& d) {
    for (int i = 1; i <= 8; ++i) {
        const double v = s.ReadBD();
        if (i == 1) d.DIMTXT = v;
        else if (i == 3) d.DIMTSZ = v;
        else if (i == 8) d.DIMGAP = v;
    }
}

}  // namespace

void DecodeDwgBlockControl(DwgBitStream& s, DwgObject& object) {
    DwgBlockControl* d = BeginDwgNonGraphical<DwgBlockControl>(s, object);
    if (!d) return;
    d->entryCount = s.ReadBL();
    ReadControlReferences(s, object, *d);
    d->modelSpace = ReadDwgRef(s, object);
    d->paperSpace = ReadDwgRef(s, object);
}

void DecodeDwgLayerControl(DwgBitStream& s, DwgObject& object) { DecodeTableControl(s, object, false); }

void DecodeDwgDimStyleControl(DwgBitStream& s, DwgObject& object) { DecodeTableControl(s, object, true); }

void DecodeDwgStyleControl(DwgBitStream& s, DwgObject& object) { DecodeTableControl(s, object, false); }

// The BYLAYER and BYBLOCK records that follow the entries are not read: they
// are not entries, and entities find them by their own references.
void DecodeDwgLineTypeControl(DwgBitStream& s, DwgObject& object) { DecodeTableControl(s, object, false); }

void DecodeDwgTextStyle(DwgBitStream& s, DwgObject& object) {
    DwgTextStyle* d = BeginDwgNonGraphical<DwgTextStyle>(s, object);
    if (!d) return;
    ReadEntryName(s, *d);
    d->vertical = s.ReadB();
    d->shapeFile = s.ReadB();
    d->fixedHeight = s.ReadBD();
    d->widthFactor = s.ReadBD();
    d->oblique = s.ReadBD();
    d->generation = s.ReadRC();
    d->lastHeight = s.ReadBD();
    d->fontName = s.ReadT();
    d->bigFontName = s.ReadT();
    ReadEntryReferences(s, object, *d);
    d->xrefBlock = ReadDwgRef(s, object);
}

void DecodeDwgLineType(DwgBitStream& s, DwgObject& object) {
    DwgLineType* d = BeginDwgNonGraphical<DwgLineType>(s, object);
    if (!d) return;
    ReadEntryName(s, *d);
    d->description = s.ReadT();
    d->patternLength = s.ReadBD();
    d->alignment = s.ReadRC();
    const uint32_t count = s.ReadRC();
    // A dash takes at least 136 bits (two RD among its fields): a count the
    // rest of the object cannot hold loses the dashes and the references
    // behind them, not the object.
    constexpr uint64_t kMinDashBits = 2 + 2 + 64 + 64 + 2 + 2 + 2;
    if (s.Overrun() || !s.CanHold(count, kMinDashBits) || !s.TakeItems(count)) return;
    d->dashes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        d->dashes.push_back(s.ReadBD());
        s.ReadBS();  // shape number
        s.ReadRD();  // x offset
        s.ReadRD();  // y offset
        s.ReadBD();  // scale
        s.ReadBD();  // rotation
        d->shapeFlags = uint16_t(d->shapeFlags | s.ReadBS());
    }
    // The texts of the dashes: a fixed area of 256 bytes before R2007; from
    // R2007 on 512 bytes, present only when a dash holds a text (flag 2).
    if (s.release < kDwgR2007) s.SkipBytes(256);
    else if (d->shapeFlags & 2) s.SkipBytes(512);
    if (s.Overrun()) {
        // Dashes that run past the object lose this record's pattern only.
        d->dashes.clear();
        s.ClearOverrun();
        return;
    }
    d->dashesRead = true;
    ReadEntryReferences(s, object, *d);
    d->xrefBlock = ReadDwgRef(s, object);
    // One shape file reference per dash follows; nothing here needs them.
}

void DecodeDwgBlockRecord(DwgBitStream& s, DwgObject& object) {
    DwgBlockRecord* d = BeginDwgNonGraphical<DwgBlockRecord>(s, object);
    if (!d) return;
    const int32_t release = s.release;
    ReadEntryName(s, *d);
    d->anonymous = s.ReadB();
    d->hasAttributes = s.ReadB();
    d->isXref = s.ReadB();
    d->overlaid = s.ReadB();
    if (release >= kDwgR2000) d->loaded = s.ReadB();
    if (release >= kDwgR2004) d->ownedObjectCount = s.ReadBL();
    s.Read3BD(d->baseX, d->baseY, d->baseZ);
    d->xrefPath = s.ReadT();
    if (release >= kDwgR2000) {
        while (!s.Overrun() && s.ReadRC() != 0) ++d->insertCount;
        d->description = s.ReadT();
        d->previewSize = s.ReadBL();
        if (!s.CanHold(d->previewSize, 8)) {
            s.MarkOverrun();
            return;
        }
        d->preview.resize(d->previewSize);
        for (uint32_t i = 0; i < d->previewSize; ++i) d->preview[i] = s.ReadRC();
    }
    if (release >= kDwgR2007) {
        s.ReadBS();  // insert units
        s.ReadB();   // explodable
        s.ReadRC();  // block scaling
    }
    DwgFile& file = *object.file;
    ReadEntryReferences(s, object, *d);
    d->nullReference = ReadDwgRef(s, object);
    d->blockEntity = ReadDwgRef(s, object);
    if (release <= kDwgR2000 && !d->isXref && !d->overlaid) {
        d->firstEntity = ReadDwgRef(s, object);
        d->lastEntity = ReadDwgRef(s, object);
    }
    if (release >= kDwgR2004) ReadDwgHandleRefs(s, d->ownedObjectCount, &object, file, d->ownedObjects);
    d->endBlock = ReadDwgRef(s, object);
    if (release >= kDwgR2000) {
        ReadDwgHandleRefs(s, d->insertCount, &object, file, d->inserts);
        d->layout = ReadDwgRef(s, object);
    }
}

void DecodeDwgLayer(DwgBitStream& s, DwgObject& object) {
    DwgLayer* d = BeginDwgNonGraphical<DwgLayer>(s, object);
    if (!d) return;
    const int32_t release = s.release;
    ReadEntryName(s, *d);
    if (release <= kDwgR14) {
        d->frozen = s.ReadB();
        d->on = s.ReadB();
        d->frozenInNew = s.ReadB();
        d->locked = s.ReadB();
    } else {
        d->flags = s.ReadBS();
    }
    d->color = s.ReadCMC();
    ReadEntryReferences(s, object, *d);
    d->xrefBlock = ReadDwgRef(s, object);
    if (release >= kDwgR2000) d->plotStyle = ReadDwgRef(s, object);
    if (release >= kDwgR2007) ReadDwgRef(s, object);  // material
    d->lineType = ReadDwgRef(s, object);
    // From R2013 on one more (null) reference ends the record.
    if (release >= kDwgR2013) ReadDwgRef(s, object);
}

void DecodeDwgDimStyle(DwgBitStream& s, DwgObject& object) {
    DwgDimStyle* d = BeginDwgNonGraphical<DwgDimStyle>(s, object);
    if (!d) return;
    const int32_t release = s.release;
    ReadEntryName(s, *d);
    if (release <= kDwgR14) {
        Skip(s, 1 + 10, &DwgBitStream::ReadB);
        Skip(s, 2, &DwgBitStream::ReadRC);
        Skip(s, 2, &DwgBitStream::ReadB);
        Skip(s, 3, &DwgBitStream::ReadRC);
        s.ReadB();
        Skip(s, 3, &DwgBitStream::ReadRC);
        d->DIMTAD = s.ReadRC();
        SkipBS(s, 6);
        ReadDimensionDistances(s, *d);
        ReadTextDistances(s, *d);
        SkipT(s, 5);
        d->DIMCLRD = s.ReadCMC();
        d->DIMCLRE = s.ReadCMC();
        d->DIMCLRT = s.ReadCMC();
    } else {
        SkipT(s, 2);
        ReadDimensionDistances(s, *d);
        if (release >= kDwgR2007) {
            s.ReadBD();
            s.ReadBD();
            s.ReadBS();
            s.ReadCMC();
        }
        s.ReadB();
        Skip(s, 5, &DwgBitStream::ReadB);
        d->DIMTAD = s.ReadBS();
        SkipBS(s, 2);
        if (release >= kDwgR2007) s.ReadBS();  // DIMARCSYM
        ReadTextDistances(s, *d);
        s.ReadBD();
        s.ReadB();
        s.ReadBS();
        Skip(s, 4, &DwgBitStream::ReadB);
        d->DIMCLRD = s.ReadCMC();
        d->DIMCLRE = s.ReadCMC();
        d->DIMCLRT = s.ReadCMC();
        // DIMADEC, DIMDEC, three more, DIMAUNIT, then five more.
        d->DIMADEC = int16_t(s.ReadBS());
        d->DIMDEC = int16_t(s.ReadBS());
        SkipBS(s, 3);
        d->DIMAUNIT = int16_t(s.ReadBS());
        SkipBS(s, 5);
        Skip(s, 2, &DwgBitStream::ReadB);
        SkipBS(s, 2 + 2);
        s.ReadB();
        SkipBS(s, 1);  // DIMATFIT
        if (release >= kDwgR2007) s.ReadB();
        if (release >= kDwgR2010) {
            s.ReadB();
            s.ReadBD();
            s.ReadT();
            s.ReadBD();
            s.ReadT();
        }
        SkipBS(s, 2);
    }
    s.ReadB();
    ReadEntryReferences(s, object, *d);
    const int others = release >= kDwgR2007 ? 9 : release >= kDwgR2000 ? 6 : 2;
    for (int i = 0; i < others; ++i) d->others.push_back(ReadDwgRef(s, object));
}
