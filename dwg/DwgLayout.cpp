#include "dwg/DwgLayout.h"

void DecodeDwgLayout(DwgBitStream& s, DwgObject& object) {
    DwgLayout* d = BeginDwgNonGraphical<DwgLayout>(s, object);
    if (!d) return;
    const int32_t release = s.release;
    auto point2 = [&](double& x, double& y) {
        x = s.ReadBD();
        y = s.ReadBD();
    };
    double skip = 0, skipY = 0;
    d->pageSetupName = s.ReadT();
    s.ReadT();   // printer or configuration
    s.ReadBS();  // plot layout flags
    d->marginLeft = s.ReadBD();
    d->marginBottom = s.ReadBD();
    d->marginRight = s.ReadBD();
    d->marginTop = s.ReadBD();
    d->paperWidth = s.ReadBD();
    d->paperHeight = s.ReadBD();
    s.ReadT();  // paper size name
    point2(d->originX, d->originY);
    d->paperUnits = s.ReadBS();
    d->rotation = uint16_t(s.ReadBS() & 3);
    s.ReadBS();             // plot type
    point2(skip, skipY);    // plot window lower left
    point2(skip, skipY);    // and upper right
    if (release <= kDwgR2000) s.ReadT();  // plot view name
    d->scaleNumerator = s.ReadBD();
    d->scaleDenominator = s.ReadBD();
    s.ReadT();            // style sheet
    s.ReadBS();           // standard scale type
    s.ReadBD();           // standard scale factor
    point2(skip, skipY);  // paper image origin
    if (release >= kDwgR2004) {
        s.ReadBS();  // shade plot mode
        s.ReadBS();  // shade plot resolution
        s.ReadBS();  // shade plot DPI
    }
    d->name = s.ReadT();
    d->tabOrder = s.ReadBL();
    s.ReadBS();  // layout flags
    double p3[3];
    s.Read3BD(p3[0], p3[1], p3[2]);  // UCS origin
    d->limitsMin[0] = s.ReadRD();
    d->limitsMin[1] = s.ReadRD();
    d->limitsMax[0] = s.ReadRD();
    d->limitsMax[1] = s.ReadRD();
    s.Read3BD(p3[0], p3[1], p3[2]);  // insertion base
    s.Read3BD(p3[0], p3[1], p3[2]);  // UCS x axis
    s.Read3BD(p3[0], p3[1], p3[2]);  // UCS y axis
    s.ReadBD();                      // elevation
    s.ReadBS();                      // orthographic view type
    s.Read3BD(d->extentsMin[0], d->extentsMin[1], d->extentsMin[2]);
    s.Read3BD(d->extentsMax[0], d->extentsMax[1], d->extentsMax[2]);
    // From R2004 on the viewport count (RL) and the viewports follow; they
    // are not needed and not every writer stores them.
    if (s.Overrun()) {
        s.ClearOverrun();
        return;
    }
    // The references, read where the object's handles start (its data may
    // end in fields not read here).
    DwgBitStream refs = DwgHandleStreamOf(s, object, object.common->bitSize);
    DwgBitStream data = s;
    data.handles = &refs;
    ReadDwgRef(data, object);  // owner
    std::vector<DwgHandleRef*> reactors;
    ReadDwgHandleRefs(data, object.common->reactorCount, &object, *object.file, reactors);
    if (release < kDwgR2004 || !object.common->noExtensionDictionary) ReadDwgRef(data, object);
    if (release >= kDwgR2004) ReadDwgRef(data, object);  // plot view
    if (release >= kDwgR2007) ReadDwgRef(data, object);  // visual style
    d->blockRecord = ReadDwgRef(data, object);
    d->read = d->blockRecord != nullptr && !refs.Overrun();
}
