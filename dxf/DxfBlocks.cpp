#include "dxf/DxfBlocks.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfConvert.h"
#include "dxf/DxfTables.h"
#include "entities/mmBlock.h"

#include <memory>
#include <string>

namespace {

// The groups of a BLOCK record that a block takes.
struct DxfBlockHeader {
    std::string name;  // 2 or 3, whichever comes last
    double baseX = 0;  // 10
    double baseY = 0;  // 20
};

}  // namespace

void ReadBlocks(DxfReader& r, DrawingDatabase& db) {
    DxfGroup g;
    while (r.sectionKind == DxfSection::Blocks) {
        r.Mark();
        if (!r.FindGroupZero("BLOCK")) {
            r.Rewind();
            return;
        }
        DxfBlockHeader header;
        do {
            r.Mark();
            r.ReadGroup(g);
            if (g.code == 2 || g.code == 3)
                header.name.assign(r.FullValue(g), r.FullLength(g));
            else if (g.code == 10)
                header.baseX = ParseReal(g.value);
            else if (g.code == 20)
                header.baseY = ParseReal(g.value);
        } while (g.code != 0 && !r.AtEnd());

        if (!g.Is(0, "ENDBLK")) {
            r.Rewind();
            r.insideBlock = 1;
        } else {
            r.insideBlock = 0;
            do {
                r.Mark();
                r.ReadGroup(g);
            } while (g.code != 0 && !r.AtEnd());
            if (g.Is(0, "ENDSEC"))
                r.sectionKind = DxfSection::None;
            else
                r.Rewind();
        }

        // Anonymous blocks (model and paper space, dimensions, $-named
        // spaces) create nothing; their entities are passed over by the next
        // search for a BLOCK record.
        if (!header.name.empty() && (header.name[0] == '*' || header.name[0] == '$')) continue;

        auto block = std::make_shared<mmBlock>(WidenDxfText(header.name), uint32_t(db.blockCounter),
                                               header.baseX, header.baseY);
        ++db.blockCounter;
        ReadEntities(r, DxfDestination{db, block});
        db.AddBlock(block);
    }
}
