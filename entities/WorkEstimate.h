// The work drawing an entity is expected to cost, in the units of a pass's
// work budget (DrawPass::work), worked out before anything is drawn from
// what the entities hold: a unit for the entity, one for each vertex,
// kWorkPerCharacter for each character of a text, the boundary points and a
// stencil pass of a hatch, and for a block reference the copies it draws
// (columns x rows) times the work of its block's entities, down the nesting:
// the product of the references and array counts at every level. A block
// being worked out above (a cycle) and nesting past DrawPass::kMaxNesting
// add nothing, as they draw nothing. Each block is worked out once; sums and
// products stop at kMaxEstimate.
//
// WorkShares turns the estimates of a drawing's entities into what each may
// spend of one budget: the budget the draw loop and the measuring step give
// their pass (WorkBudget: it grows with the image and with the file).
#pragma once

#include "entities/mmObject.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class mmBlock;
class DrawPass;

// Work a text costs beyond the vertices it emits: laying out a character
// looks its glyph up and walks its outline or takes its box in every pass.
constexpr uint64_t kWorkPerCharacter = 32;

// The work units of laying out the characters of a text, a multi-line text
// or a dimension's text; 0 for other kinds.
uint64_t LayoutWork(const mmObject& e);

class WorkEstimate {
public:
    static constexpr uint64_t kMaxEstimate = uint64_t(1) << 62;
    // The blocks are the pass's (found by name as it finds them); a
    // viewport draws `modelSpace` when the pass has one.
    explicit WorkEstimate(const DrawPass& pass);
    WorkEstimate(const WorkEstimate&) = delete;
    WorkEstimate& operator=(const WorkEstimate&) = delete;

    // The work of drawing e where the draw loop draws it.
    uint64_t Of(const mmObject& e);
    // Whether e draws other entities through block references or views:
    // its work is what those fan out to, not what it holds itself.
    static bool FansOut(const mmObject& e);

private:
    uint64_t Entity(const mmObject& e, int depth);
    uint64_t Block(const mmBlock& block, int depth);
    uint64_t Reference(const mmObject& ref, int depth);
    uint64_t ModelSpace();

    const DrawPass& pass_;
    // Blocks worked out (their work) and being worked out (absent from it
    // while in `open_`).
    std::unordered_map<const mmBlock*, uint64_t> blocks_;
    std::vector<const mmBlock*> open_;
    bool modelSpaceKnown_ = false, inModelSpace_ = false;
    uint64_t modelSpace_ = 0;
};

// What one pass may do: a fixed part, four units for each pixel of the
// image and 64 for each byte of the file (the most a file's own entities
// can ask for: a character of text costs 32, a point takes at least a byte),
// so that larger images and larger drawings may do more and the work stays
// linear in both.
uint64_t WorkBudget(uint64_t imagePixels, uint64_t fileBytes);
constexpr uint64_t kBaseWork = 8000000;
constexpr uint64_t kWorkPerPixel = 4;
constexpr uint64_t kWorkPerFileByte = 64;

// The work each entity of `estimates` may spend of `budget`, as a limit on
// the pass's count from where it stands when the entity starts; entities
// that fan out are marked in `fansOut`. When the estimates fit the budget
// together, the result is empty: every entity may spend what is left. Else
// entities that draw only themselves keep their estimates, and those that
// fan out share the rest: each may spend the level at which their
// estimates, each cut to that level, fill it (the budget as a whole still
// holds). So one reference that fans out past the budget is drawn in part
// while everything else is drawn whole.
std::vector<uint64_t> WorkShares(const std::vector<uint64_t>& estimates, const std::vector<bool>& fansOut,
                                 uint64_t budget);
