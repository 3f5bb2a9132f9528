#include "dxf/DxfBlocks.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfConvert.h"
#include "dxf/DxfTables.h"
#include "entities/mmBlock.h"

#include <cctype>
#include <memory>
#include <string>

namespace {

// The groups of a BLOCK record that a block takes.
struct DxfBlockHeader {
    std::string name;  // 2 or 3, whichever comes last
    std::string owner; // 330, the block record's handle
    double baseX = 0;  // 10
    double baseY = 0;  // 20
    int32_t flags = 0; // 70: 4 an external reference, 8 an overlay
    std::string path;  // 1: the external reference's file
};

// "*Model_Space", "*Paper_Space", "*Paper_Space0"..., "$MODEL_SPACE",
// "$PAPER_SPACE", in any case.
bool IsSpaceBlock(const std::string& name) {
    if (name.empty() || (name[0] != '*' && name[0] != '$')) return false;
    std::string upper;
    for (size_t i = 1; i < name.size(); ++i) upper.push_back(char(std::toupper((unsigned char)name[i])));
    return upper.rfind("MODEL_SPACE", 0) == 0 || upper.rfind("PAPER_SPACE", 0) == 0;
}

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
                header.baseX = g.Real();
            else if (g.code == 20)
                header.baseY = g.Real();
            else if (g.code == 70)
                header.flags = g.Int();
            else if (g.code == 1)
                header.path.assign(r.FullValue(g), r.FullLength(g));
            else if (g.code == 330 && header.owner.empty())
                for (int32_t i = 0; i < g.length; ++i)
                    header.owner.push_back(char(std::toupper(static_cast<unsigned char>(g.text[i]))));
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

        // The blocks of paper space keep their entities for the layouts; that
        // of model space creates nothing, its entities are passed over by
        // the next search for a BLOCK record. Other
        // anonymous blocks (the drawings of dimensions and tables, unnamed
        // inserts) are kept for what places them.
        if (!header.owner.empty()) r.blockNamesByRecord.emplace(header.owner, header.name);
        if (IsPaperSpaceBlockName(header.name)) {
            ReadEntities(r, DxfDestination{db, nullptr, &r.paper.blocks[DxfUpper(header.name)]});
            continue;
        }
        if (IsSpaceBlock(header.name)) continue;

        auto block = std::make_shared<mmBlock>(WidenDxfText(header.name), uint32_t(db.blockCounter),
                                               header.baseX, header.baseY);
        ++db.blockCounter;
        ReadEntities(r, DxfDestination{db, block});
        db.AddBlock(block);
        if (header.flags & 4) {
            ExternalReference x;
            x.blockName = block->name;
            const std::u32string path = db.texts.Decode(header.path);
            x.storedPath.assign(path.begin(), path.end());
            x.overlay = (header.flags & 8) != 0;
            x.baseX = header.baseX;
            x.baseY = header.baseY;
            db.externalReferences.push_back(std::move(x));
        }
    }
}
