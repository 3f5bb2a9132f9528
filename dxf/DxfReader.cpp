/*
 * Reads a whole DXF file in one pass: each section that NextSection finds goes to the reader for
 * its kind, and all of them gather into one shared DxfReader. What spans sections is joined after
 * the loop, when all handles and blocks have been seen. The result is judged last, so the drawing
 * may already be partly filled when false comes back.
 */
#include "dxf/DxfReader.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfBlocks.h"
#include "dxf/DxfConvert.h"
#include "dxf/DxfEntitySplit.h"
#include "dxf/DxfGroupReader.h"
#include "dxf/DxfHeader.h"
#include "dxf/DxfObjects.h"
#include "dxf/DxfPaperSpace.h"
#include "dxf/DxfTables.h"
#include "drawing/RasterImage.h"
#include "platform/PathText.h"

#include <filesystem>
#include <system_error>

bool ReadDxfFile(DrawingDatabase& drawing, const std::wstring& path, DxfFileFacts* facts, const DxfReadOptions& options) {
    if (path.empty()) return false;
    std::unique_ptr<DxfReader> reader = DxfReader::Open(path);
    if (!reader) return false;
    // A size that cannot be had leaves fileBytes at 0 and does not fail the read.
    std::error_code sizeError;
    const uintmax_t bytes = std::filesystem::file_size(NativePath(path), sizeError);
    drawing.fileBytes = sizeError ? 0 : uint64_t(bytes);
    DxfReader& r = *reader;
    r.facts = facts;
    r.options = options;
    r.cancel = drawing.cancel;
    bool anySection = false;
    for (uint32_t kind = NextSection(r); kind != 0 && !r.sawNul; kind = NextSection(r)) {
        anySection = true;
        switch (kind) {
        case DxfSection::Header: ReadHeader(r, drawing); break;
        case DxfSection::Tables: ReadTables(r, drawing); break;
        case DxfSection::Blocks: ReadBlocks(r, drawing); break;
        case DxfSection::Entities: ReadDxfEntitySection(r, drawing); break;
        case DxfSection::Objects: ReadDxfObjects(r); break;
        default: break;  // the next search passes over the section
        }
    }
    ApplyDxfMLineStyles(r, drawing);
    // Layouts join blocks, viewports, layer handles and LAYOUT objects from different sections, so
    // this has to follow the loop.
    AssembleDxfLayouts(r.paper, r.blockNamesByRecord, drawing);
    // Taken before Close, so it tells the state the section walk ended in.
    const bool truncated = r.sectionOpen;
    const bool closed = r.Close();
    // A DXF has sections, ends outside a section and, as text, holds no
    // byte 0.
    const bool read = closed && anySection && !r.sawNul && !r.readError && !truncated;
    if (read) {
        // The stored paths in the drawing's code page, as UTF-8.
        for (auto& def : r.imageDefs) def.second.path = CodePointsToUtf8(drawing.texts.Decode(def.second.path));
        LoadRasterImages(drawing, r.images, r.imageDefs, r.imageFrame, drawing.fromMemory ? std::wstring() : path);
    }
    return read;
}
