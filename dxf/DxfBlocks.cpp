#include "dxf/DxfBlocks.h"

// Block definitions are not converted yet: the section is passed over up to
// its end.
void ReadBlocks(DxfReader& reader) {
    if (reader.FindGroupZero("ENDSEC")) reader.sectionKind = DxfSection::None;
}
