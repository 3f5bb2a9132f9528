#include "view/ExternalReferences.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/ReferencedFile.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "entities/ReaderText.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmDimension.h"
#include "entities/mmMultiLeader.h"
#include "platform/PathText.h"
#include "view/DrawingFileKind.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

using State = ExternalReference::State;

// What all references of one drawing may still read.
struct ReadBudget {
    uint64_t bytes = 0;
    size_t files = 0;
    size_t lookups = 0;
};

// The drawing's glyph caches, faces and dash patterns, lent to the drawing
// of a reference while it is read: its texts then name the drawing's faces
// and its entities the drawing's patterns (under keys of their own), and
// nothing has to be renumbered when they move over.
class LentTables {
public:
    LentTables(DrawingDatabase& host, DrawingDatabase& xref, const std::string& keyPrefix)
        : host_(host), xref_(xref), hostPrefix_(host.linePatterns.KeyPrefix()) {
        xref.glyphs = std::move(host.glyphs);
        xref.faces = std::move(host.faces);
        xref.linePatterns = std::move(host.linePatterns);
        xref.linePatterns.SetKeyPrefix(hostPrefix_ + keyPrefix);
        Link(xref);
    }
    ~LentTables() {
        host_.glyphs = std::move(xref_.glyphs);
        host_.faces = std::move(xref_.faces);
        host_.linePatterns = std::move(xref_.linePatterns);
        host_.linePatterns.SetKeyPrefix(hostPrefix_);
        Link(host_);
    }
    LentTables(const LentTables&) = delete;
    LentTables& operator=(const LentTables&) = delete;

private:
    static void Link(DrawingDatabase& db) {
        db.glyphs.LinkFaces(&db.faces, &db.glyphs);
        db.faces.Relink(db.glyphs);
    }
    DrawingDatabase& host_;
    DrawingDatabase& xref_;
    std::string hostPrefix_;
};

bool EndsWithDwg(const std::wstring& path) {
    if (path.size() < 4) return false;
    std::wstring tail = path.substr(path.size() - 4);
    for (wchar_t& c : tail)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return tail == L".dwg";
}

std::string Utf8(const std::wstring& w) {
    std::u32string u;
    u.reserve(w.size());
    for (wchar_t c : w) u.push_back(char32_t(uint32_t(c)));
    return CodePointsToUtf8(u);
}

// Names of the referenced drawing's tables in the drawing: "BLOCK|name";
// one that already carries a prefix (from a reference nested in it) keeps it.
std::wstring Prefixed(const std::wstring& prefix, const std::wstring& name) {
    return name.find(L'|') != std::wstring::npos ? name : prefix + name;
}

std::string Narrow(const std::wstring& w) {
    std::string s;
    s.reserve(w.size());
    for (wchar_t c : w) s.push_back(uint32_t(c) < 256 ? char(static_cast<unsigned char>(c)) : '?');
    return s;
}

// Moves what the referenced drawing `xref` holds into `host` as the contents
// of the reference's block.
class Adoption {
public:
    Adoption(DrawingDatabase& host, DrawingDatabase& xref, const ExternalReference& ref)
        : host_(host), xref_(xref), prefix_(ref.blockName + L"|") {}

    void Run(const ExternalReference& ref) {
        TakeLayers();
        TakeStyles();
        NameBlocks();
        for (const auto& [number, block] : xref_.blocks)
            if (block)
                for (const EntityPtr& e : block->entities)
                    if (e) Adopt(*e, false);
        for (const auto& [number, block] : xref_.blocks) {
            if (!block) continue;
            block->name = blockNames_[block->name];
            const std::shared_ptr<mmBlock> existing = host_.FindBlock(block->name);
            if (existing) {
                // A copy the drawing keeps of a block of the reference: empty,
                // or the drawing's own, which stays.
                if (existing->entities.empty()) existing->entities = std::move(block->entities);
                continue;
            }
            block->number = uint32_t(host_.blockCounter++);
            host_.AddBlock(block);
        }
        std::shared_ptr<mmBlock> target = host_.FindBlock(ref.blockName);
        if (!target) {
            target = std::make_shared<mmBlock>(ref.blockName, uint32_t(host_.blockCounter++), ref.baseX, ref.baseY);
            host_.AddBlock(target);
        }
        for (const EntityPtr& e : xref_.entities) {
            if (!e) continue;
            Adopt(*e, true);
            target->AddEntity(e);
        }
        host_.notes.Add(xref_.notes);
    }

private:
    void TakeLayers() {
        std::unordered_map<std::wstring, int32_t> hostNames;
        for (const auto& [number, layer] : host_.layers) hostNames.emplace(layer.name, number);
        const auto zero = hostNames.find(L"0");
        zeroNumber_ = zero == hostNames.end() ? 0 : zero->second;
        for (const auto& [number, layer] : xref_.layers) {
            if (layer.name == L"0") {
                layers_[number] = zeroNumber_;
                zeroLayers_.insert(number);
                continue;
            }
            const std::wstring name = Prefixed(prefix_, layer.name);
            const auto known = hostNames.find(name);
            if (known != hostNames.end()) {
                // The drawing's record of a layer of the reference: its settings win.
                layers_[number] = known->second;
                if (const LayerRecord* r = host_.LayerByNumber(known->second)) kept_.emplace(number, *r);
                continue;
            }
            LayerRecord record = layer;
            record.name = name;
            record.number = host_.layerCounter++;
            host_.InsertLayer(record);
            hostNames.emplace(name, record.number);
            layers_[number] = record.number;
        }
    }

    void TakeStyles() {
        const std::string prefix = Narrow(prefix_);
        for (const auto& [key, style] : xref_.textStyles) {
            if (style.name.find('|') != std::string::npos && host_.textStyles.count(key)) continue;
            TextStyle copy = style;
            if (copy.name.find('|') == std::string::npos) copy.name = prefix + copy.name;
            host_.textStyles.emplace(TextStyleKey(copy.name), copy);
        }
        std::unordered_set<std::wstring> hostNames;
        for (const auto& [number, d] : host_.dimStyles) hostNames.insert(d.name);
        for (const auto& [number, d] : xref_.dimStyles) {
            DimStyleRecord copy = d;
            copy.name = Prefixed(prefix_, d.name);
            if (!hostNames.insert(copy.name).second) continue;
            copy.number = host_.dimStyleCounter++;
            host_.InsertDimStyle(copy);
        }
    }

    void NameBlocks() {
        for (const auto& [number, block] : xref_.blocks)
            if (block) blockNames_.emplace(block->name, Prefixed(prefix_, block->name));
    }

    const std::wstring& BlockName(const std::wstring& name) {
        auto it = blockNames_.find(name);
        if (it == blockNames_.end()) it = blockNames_.emplace(name, Prefixed(prefix_, name)).first;
        return it->second;
    }

    // One entity of the reference: its layer's number in the drawing, the
    // names of the blocks it places. In model space (now a block's contents)
    // an entity of layer 0 shows where the reference's layer shows.
    void Adopt(mmObject& e, bool modelSpace) {
        const auto found = layers_.find(e.layer);
        const bool zero = found == layers_.end() || zeroLayers_.count(e.layer) != 0;
        const auto kept = kept_.find(e.layer);
        e.layer = found == layers_.end() ? zeroNumber_ : found->second;
        if (zero && modelSpace) e.visible = 1;
        if (kept != kept_.end()) {
            e.visible = kept->second.shown;
            if (e.colorIndex == 256) e.rgb = kept->second.rgb;
        }
        switch (e.type) {
        case TypeCode::BlockRef: {
            auto& ref = static_cast<mmBlockRef&>(e);
            ref.blockName = BlockName(ref.blockName);
            break;
        }
        case TypeCode::Dimension: {
            auto& dim = static_cast<mmDimension&>(e);
            if (dim.HasBlock()) dim.blockRef.blockName = BlockName(dim.blockRef.blockName);
            break;
        }
        case TypeCode::MultiLeader: {
            auto& leader = static_cast<mmMultiLeader&>(e);
            if (leader.content && leader.content->type == TypeCode::BlockRef) {
                auto& ref = static_cast<mmBlockRef&>(*leader.content);
                ref.blockName = BlockName(ref.blockName);
            }
            break;
        }
        default: break;
        }
    }

    DrawingDatabase& host_;
    DrawingDatabase& xref_;
    std::wstring prefix_;
    int32_t zeroNumber_ = 0;
    std::unordered_map<int32_t, int32_t> layers_;
    std::unordered_set<int32_t> zeroLayers_;
    std::unordered_map<int32_t, LayerRecord> kept_;
    std::unordered_map<std::wstring, std::wstring> blockNames_;
};

fs::path Canonical(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p : c;
}

void Resolve(DrawingDatabase& db, const std::wstring& path, int32_t depth, std::vector<fs::path>& chain,
             ReadBudget& budget);

// Reads one reference's drawing and moves it into `db`; its state says how it went.
void Load(DrawingDatabase& db, ExternalReference& ref, const std::wstring& hostPath, int32_t depth,
          std::vector<fs::path>& chain, ReadBudget& budget) {
    if (ref.unloaded) {
        ref.state = State::Unloaded;
        return;
    }
    if (depth > 0 && ref.overlay) {
        ref.state = State::Overlay;
        return;
    }
    if (depth >= kMaxReferenceDepth) {
        ref.state = State::TooDeep;
        return;
    }
    if (budget.lookups == 0) {
        ref.state = State::OverBudget;
        return;
    }
    --budget.lookups;
    const ReferencedFile file = FindReferencedFile(ref.storedPath, hostPath);
    if (file.path.empty()) {
        ref.state = file.notAFile ? State::NotAFile : State::Missing;
        return;
    }
    ref.foundPath = file.wide;
    const fs::path canonical = Canonical(file.path);
    for (const fs::path& p : chain)
        if (p == canonical) {
            ref.state = State::Cycle;
            return;
        }
    std::error_code ec;
    const uintmax_t size = fs::file_size(file.path, ec);
    if (ec) {
        ref.state = State::NotAFile;
        return;
    }
    if (budget.files == 0 || size > budget.bytes) {
        ref.state = State::OverBudget;
        return;
    }
    budget.bytes -= size;
    --budget.files;

    const bool dwg = DwgByContent(file.wide, EndsWithDwg(file.wide));
    auto xref = std::make_unique<DrawingDatabase>();
    xref->fonts = db.fonts;
    xref->ResetKeepingGlyphs(dwg, db.backgroundValue < 0.5);
    xref->backgroundRed = db.backgroundRed;
    xref->backgroundGreen = db.backgroundGreen;
    xref->backgroundBlue = db.backgroundBlue;
    xref->backgroundValue = db.backgroundValue;
    xref->readAsBlock = true;
    xref->cancel = db.cancel;  // cancelling the conversion stops the read of its references too
    bool read = false;
    {
        LentTables lent(db, *xref, Utf8(ref.blockName) + "|");
        try {
            char message[64] = {0};
            read = dwg ? ReadDwgFile(*xref, file.wide, message, sizeof message) : ReadDxfFile(*xref, file.wide);
            if (read) {
                chain.push_back(canonical);
                Resolve(*xref, file.wide, depth + 1, chain, budget);
                chain.pop_back();
            }
        } catch (...) {
            read = false;
        }
    }
    if (!read) {
        ref.state = State::Damaged;
        return;
    }
    Adoption(db, *xref, ref).Run(ref);
    ref.state = State::Loaded;
    // What the drawing may take to draw grows with the files it is read from.
    db.fileBytes += xref->fileBytes;
    // The references of the drawing read, as this drawing names their blocks.
    const std::wstring prefix = ref.blockName + L"|";
    for (ExternalReference& inner : xref->externalReferences) {
        inner.blockName = Prefixed(prefix, inner.blockName);
        db.externalReferences.push_back(std::move(inner));
    }
}

void Resolve(DrawingDatabase& db, const std::wstring& path, int32_t depth, std::vector<fs::path>& chain,
             ReadBudget& budget) {
    // The drawing's own references; those of the drawings they read are
    // appended behind them, already resolved.
    const size_t own = db.externalReferences.size();
    for (size_t i = 0; i < own; ++i) {
        ExternalReference ref = db.externalReferences[i];
        ref.depth = depth;
        Load(db, ref, path, depth, chain, budget);
        db.externalReferences[i] = std::move(ref);
    }
}

}  // namespace

void ResolveExternalReferences(DrawingDatabase& drawing, const std::wstring& path) {
    if (drawing.externalReferences.empty()) return;
    const fs::path native = NativePath(path);
    std::error_code ec;
    const uintmax_t size = fs::file_size(native, ec);
    ReadBudget budget;
    budget.bytes = kReferenceBytesFixed + (ec ? 0 : uint64_t(size) * kReferenceBytesPerDrawingByte);
    budget.files = kMaxReferencesRead;
    budget.lookups = kMaxReferencesLookedFor;
    std::vector<fs::path> chain{Canonical(native)};
    // A drawing given as bytes has no folder of its own: the path is that of
    // a private copy, and only absolute stored paths are looked at.
    Resolve(drawing, drawing.fromMemory ? std::wstring() : path, 0, chain, budget);
}

std::vector<std::string> ExternalReferenceNotes(const DrawingDatabase& drawing) {
    std::vector<std::string> notes;
    size_t more = 0;
    for (const ExternalReference& ref : drawing.externalReferences) {
        // Loaded, or not to be loaded as the drawings say.
        if (ref.state == State::Loaded || ref.state == State::Overlay || ref.state == State::Unloaded) continue;
        if (notes.size() == kMaxReferenceNotes) {
            ++more;
            continue;
        }
        notes.push_back("external reference " + Utf8(ref.blockName) + " (" + Utf8(ref.storedPath) +
                        "): " + ExternalReferenceStateText(ref.state));
    }
    if (more) notes.push_back(std::to_string(more) + " more external references not read (--info lists them)");
    return notes;
}
