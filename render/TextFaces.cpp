/*
 * Opens the faces that texts ask for, once per choice, and numbers them: 0 is the main face, n is
 * faces_[n - 1]. Open stores its answer under the choice's key, including 0 for a face that could
 * not be had, so failures are not retried until Clear. Opened faces are linked to this object and
 * the main cache, and Relink renews those links.
 */
#include "render/TextFaces.h"

#include "platform/GlyphSource.h"
#include "render/StrokeFont.h"

namespace {

std::string Named(const FaceChoice& c) {
    if (c.stroke) return c.strokeFace;
    if (!c.trueType.path.empty()) return c.trueType.path;
    if (!c.trueType.file.empty()) return c.trueType.file;
    return c.trueType.family;
}

}  // namespace

uint16_t TextFaces::Open(const FaceChoice& choice, const std::string& mainFile, const GlyphCache& main) {
    if (choice.main) return 0;
    const std::string key = choice.Key();
    const auto found = byKey_.find(key);
    if (found != byKey_.end()) return found->second;
    uint16_t index = 0;
    // Once kMaxFaces are open, further new choices get the main face.
    if (faces_.size() < kMaxFaces) {
        auto cache = std::make_unique<GlyphCache>();
        auto openStrokes = [&] {
            if (std::unique_ptr<GlyphSource> face = StrokeGlyphSource::Open(choice.strokeFace)) {
                // Characters the stroke face lacks come from the main face first.
                std::vector<std::unique_ptr<GlyphSource>> fallbacks;
                fallbacks.push_back(GlyphSource::Open(mainFile));
                cache->Rebuild(std::move(face), std::move(fallbacks));
                // Big-font characters: their em as tall as the capitals.
                cache->SetBigFontScale(cache->Record('A').boxHeight / GlyphCache::kFaceHeight);
            }
        };
        if (choice.stroke) {
            openStrokes();
        } else {
            bool damaged = false;
            std::unique_ptr<GlyphSource> face = GlyphSource::OpenFace(choice.trueType, &damaged);
            // The main face asked for again (arial.ttf for Arial) is the main face.
            const GlyphSource* mainFace = main.MainFace();
            // Empty keys identify nothing, so they must not count as equal. A match drops the face
            // just opened and shares the main cache.
            if (face && mainFace && !mainFace->FaceKey().empty() && face->FaceKey() == mainFace->FaceKey()) {
                byKey_.emplace(key, 0);
                return 0;
            }
            // A damaged font gets a note and the main face even when strokeIfMissing is set;
            // strokes replace only one that failed without damage.
            if (face)
                cache->Rebuild(std::move(face), {});
            else if (damaged)
                notes_.push_back("font " + Named(choice) + " does not load: its texts are drawn in the main face");
            else if (choice.strokeIfMissing)
                openStrokes();
        }
        if (cache->FontFound()) {
            cache->LinkFaces(this, &main);
            faces_.push_back(std::move(cache));
            // Taken after the push, so the first face is 1 and 0 stays free for the main face.
            index = uint16_t(faces_.size());
        }
    }
    byKey_.emplace(key, index);
    return index;
}

std::string TextFaces::Describe(uint16_t index, const GlyphCache& main) const {
    const GlyphSource* s = Glyphs(index, main).MainFace();
    return s ? s->Description() : std::string("none");
}

size_t TextFaces::MemoryBytes() const {
    size_t bytes = 0;
    for (const auto& f : faces_) bytes += f->MemoryBytes();
    return bytes;
}

// Numbering restarts at 1, so indexes handed out earlier must not be used afterwards.
void TextFaces::Clear() {
    byKey_.clear();
    faces_.clear();
    notes_.clear();
}

void TextFaces::Relink(const GlyphCache& main) {
    for (const auto& face : faces_)
        if (face) face->LinkFaces(this, &main);
}
