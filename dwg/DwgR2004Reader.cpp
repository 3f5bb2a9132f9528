#include "dwg/DwgR2004Reader.h"

// The R2004 container is not read yet: an R2004 file is recognised by its
// release and refused as unreadable.
int ReadDwgR2004Container(DwgBitStream&, DwgFile&) { return -1; }
