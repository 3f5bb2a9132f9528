#include "dwg/DwgSortEntsTable.h"

void DecodeDwgSortEntsTable(DwgBitStream& s, DwgObject& object) {
    DwgSortEntsTableData* d = BeginDwgNonGraphical<DwgSortEntsTableData>(s, object);
    if (!d) return;
    // Read on copies: a table that does not fit orders nothing.
    DwgBitStream data = s;
    const uint32_t count = data.ReadBL();
    // The sort handles stand in the data, each at least a byte.
    if (data.Overrun() || !data.CanHold(count, 8) || !data.TakeItems(count)) return;
    std::vector<uint32_t> sort(count);
    for (uint32_t& h : sort) h = data.ReadH().value;
    if (data.Overrun()) return;
    DwgBitStream handles = DwgHandleStreamOf(s, object, object.common->bitSize);
    data.handles = &handles;
    const DwgObjectCommon& c = *object.common;
    ReadDwgRef(data, object);  // owner
    std::vector<DwgHandleRef*> skipped;
    ReadDwgHandleRefs(data, c.reactorCount, &object, *object.file, skipped);
    if (s.release < kDwgR2004 || !c.noExtensionDictionary) ReadDwgRef(data, object);
    DwgHandleRef* block = ReadDwgRef(data, object);
    std::vector<DwgHandleRef*> entities;
    ReadDwgHandleRefs(data, count, &object, *object.file, entities);
    if (handles.Overrun() || entities.size() != count) return;
    d->sortHandles = std::move(sort);
    d->block = block;
    d->entities = std::move(entities);
}
