#include "dxf/DxfEntitySplit.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfConvert.h"
#include "dxf/DxfEntityRecords.h"
#include "dxf/DxfFileFacts.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kMaxParts = 32;
constexpr int64_t kReleaseBytes = int64_t(4) << 20;

// An entity converted on a part's thread, or (entity null) the start of a
// record the calling thread reads and converts itself.
struct PartItem {
    EntityPtr entity;
    int64_t recordAt = -1;
};

struct Part {
    int64_t start = 0;
    int64_t limit = 0;  // the part reads the records that start before it
    std::vector<PartItem> items;
    int64_t end = 0;       // where the record after the part's last starts
    bool stopped = false;  // the part met what the calling thread reads from `end` on
};

// The kinds whose conversion only reads the drawing (DxfConvert.h); a
// TEXT converts apart when ConvertDxfTextApart takes it.
bool ConvertsApart(const DxfEntityRecord& record) {
    switch (record.header.kind) {
    case DxfKind::Line: case DxfKind::Point: case DxfKind::Circle: case DxfKind::Arc: case DxfKind::Solid:
    case DxfKind::Ray: case DxfKind::XLine: case DxfKind::Face3D: case DxfKind::Spline: case DxfKind::Insert:
    case DxfKind::Hatch: case DxfKind::Text:
        return true;
    case DxfKind::Polyline: return (record.polyline.flags & (16 | 64)) == 0;  // meshes note what they refuse
    default: return false;
    }
}

void ReadPart(const DxfReader& reader, DrawingDatabase& drawing, Part& part) {
    // The part's items fill a vector of this thread's, moved into the part
    // at its end: the parts lie side by side in memory.
    std::vector<PartItem> items;
    struct Keep {
        Part& part;
        std::vector<PartItem>& items;
        ~Keep() { part.items = std::move(items); }
    } keep{part, items};
    std::unique_ptr<DxfReader> r = reader.Share(part.start);
    DxfFileFacts facts;  // what the part counts, only to see that it counted
    if (reader.facts) r->facts = &facts;
    DxfEntityRecord record;
    mmObject properties;
    const DxfDestination to{drawing, nullptr};
    // The bytes read are let go every few megabytes, a record's length
    // short of where the part stands.
    int64_t released = part.start;
    while (true) {
        const int64_t at = r->position;
        if (at - released > kReleaseBytes) {
            r->Release(released, at - kReleaseBytes / 2);
            released = at - kReleaseBytes / 2;
        }
        if (at >= part.limit) {
            part.end = at;
            return;
        }
        const int64_t marks = r->sectionMarks;
        if (!ReadEntityRecord(*r, record) || r->sectionKind != DxfSection::Entities || r->sawNul) {
            part.end = at;
            part.stopped = true;
            return;
        }
        bool apart = r->sectionMarks == marks && facts.kindsNotDrawn.empty() && !record.header.paperSpace &&
                     ConvertsApart(record);
        facts.kindsNotDrawn.clear();
        if (apart) {
            bool resolved = true;
            const bool visible = ResolveKnownEntityProperties(drawing, record.header, false, properties, resolved);
            if (resolved && !visible) continue;
            EntityPtr entity;
            if (!resolved) apart = false;
            else if (record.header.kind == DxfKind::Text) apart = ConvertDxfTextApart(record, properties, drawing, entity);
            else entity = DxfConversionOf(record.header.kind)(record, properties, to);
            if (apart) {
                if (entity) items.push_back({std::move(entity), -1});
                continue;
            }
        }
        items.push_back({nullptr, at});
    }
}

// The start of the first record at or after `from` and before `end`: a line
// "0" (after spaces) at a line start, then a line naming an entity kind that
// starts a record of its own; `end` when there is none.
int64_t RecordStartAfter(const char* bytes, int64_t from, int64_t end) {
    auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
    auto lineEnd = [&](int64_t i) {
        while (i < end && !isEnd(bytes[i])) ++i;
        return i;
    };
    auto nextLine = [&](int64_t i) {  // i on a line end
        if (i < end && bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n') return i + 2;
        return i + 1;
    };
    int64_t line = nextLine(lineEnd(from));  // the first whole line after `from`
    while (line < end) {
        const int64_t codeEnd = lineEnd(line);
        int64_t i = line;
        while (i < codeEnd && bytes[i] == ' ') ++i;
        if (i + 1 == codeEnd && bytes[i] == '0' && codeEnd < end) {
            const int64_t name = nextLine(codeEnd);
            const int64_t nameEnd = lineEnd(name);
            const uint16_t kind = DxfKindOfName(bytes + name, int32_t(std::min<int64_t>(nameEnd - name, 64)));
            if (kind != DxfKind::None && kind != DxfKind::Attrib && nameEnd - name <= 64) return line;
        }
        line = nextLine(codeEnd);
    }
    return end;
}

}  // namespace

void ReadDxfEntitySection(DxfReader& r, DrawingDatabase& drawing) {
    const DxfDestination modelSpace{drawing, nullptr};
    const DxfReadOptions& options = r.options;
    const int64_t minPart = std::max<int64_t>(options.minPartBytes, 1);
    if (r.binarySentinel || options.threads == 1 || r.Remaining() < 2 * minPart) {
        ReadEntities(r, modelSpace);
        return;
    }
    DxfEntityRecord record;
    mmObject properties;
    r.paper.blocks["*PAPER_SPACE"];  // as ReadEntities leaves it
    // The first records on this thread: they open the text faces and add
    // the dash patterns that the records after them most likely take, so
    // that those convert apart.
    const int64_t leadEnd = r.position + std::max<int64_t>(options.leadBytes, 0);
    while (r.position < leadEnd) {
        if (!ReadEntityRecord(r, record)) return;  // the section ended
        ConvertEntityRecord(r, record, modelSpace, properties);
    }
    if (r.sectionKind != DxfSection::Entities) return;
    const int64_t begin = r.position;
    // The section's end as its text shows it: the parts are cut inside it.
    const std::string_view rest(r.Bytes() + begin, size_t(r.fileLength - begin));
    const size_t endsec = rest.find("ENDSEC");
    const int64_t end = endsec == std::string_view::npos ? r.fileLength : begin + int64_t(endsec);
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = unsigned(std::min<int64_t>({int64_t(threads), int64_t(kMaxParts), (end - begin) / minPart}));
    if (threads < 2) {
        ReadEntities(r, modelSpace);
        return;
    }

    std::vector<Part> parts;
    for (unsigned k = 0; k < threads; ++k) {
        const int64_t cut = begin + (end - begin) / threads * k;
        const int64_t start = k == 0 ? begin : RecordStartAfter(r.Bytes(), cut, end);
        if (start >= end || (!parts.empty() && start <= parts.back().start)) continue;
        if (!parts.empty()) parts.back().limit = start;
        Part p;
        p.start = start;
        parts.push_back(std::move(p));
    }
    parts.back().limit = r.fileLength + 1;  // the last part reads on to the section's end

    // The drawing is only read while the parts run: its layer index is built
    // before they start.
    drawing.LayerNamed("0");
    auto run = [&r, &drawing](Part& part) {
        try {
            ReadPart(r, drawing, part);
        } catch (const std::bad_alloc&) {
            part.items.clear();  // the calling thread reads the part again
            part.end = part.start;
            part.stopped = true;
        }
    };
    std::vector<std::thread> pool;
    for (size_t k = 1; k < parts.size(); ++k) {
        try {
            pool.emplace_back(run, std::ref(parts[k]));
        } catch (const std::system_error&) {
            // No thread for the rest: the calling thread reads on from there.
            for (size_t j = k; j < parts.size(); ++j) {
                parts[j].end = parts[j].start;
                parts[j].stopped = true;
            }
            break;
        }
    }
    run(parts[0]);
    for (std::thread& t : pool) t.join();

    size_t count = 0;
    for (const Part& part : parts) count += part.items.size();
    drawing.entities.reserve(drawing.entities.size() + count);
    int64_t at = begin;
    for (Part& part : parts) {
        if (part.start != at) break;
        for (PartItem& item : part.items) {
            if (item.entity) {
                drawing.AppendEntity(std::move(item.entity));
                ++drawing.entityCounter;
                continue;
            }
            r.position = r.mark = item.recordAt;
            if (ReadEntityRecord(r, record)) ConvertEntityRecord(r, record, modelSpace, properties);
        }
        std::vector<PartItem>().swap(part.items);
        if (options.partsTaken && &part != &parts[0]) ++*options.partsTaken;
        at = part.end;
        if (part.stopped) break;
    }
    r.position = r.mark = at;
    ReadEntities(r, modelSpace);
}
