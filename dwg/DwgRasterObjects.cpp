/*
 * Reads each raster object's fields into locals and stores them only if none ran past the data, so
 * a truncated object keeps its defaults.
 */
#include "dwg/DwgRasterObjects.h"

void DecodeDwgImageDef(DwgBitStream& s, DwgObject& object) {
    DwgImageDefData* d = BeginDwgNonGraphical<DwgImageDefData>(s, object);
    if (!d) return;
    // The fields are read from a copy, so s itself does not advance over them.
    DwgBitStream data = s;
    data.ReadBL();  // class version
    const double width = data.ReadRD(), height = data.ReadRD();
    std::string path = data.ReadT();
    if (data.Overrun()) return;
    d->width = width;
    d->height = height;
    d->path = std::move(path);
}

void DecodeDwgRasterVariables(DwgBitStream& s, DwgObject& object) {
    DwgRasterVariablesData* d = BeginDwgNonGraphical<DwgRasterVariablesData>(s, object);
    if (!d) return;
    DwgBitStream data = s;
    data.ReadBL();  // class version
    const int16_t frame = int16_t(data.ReadBS());
    if (!data.Overrun()) d->frame = frame;
}
