// What a multileader is drawn from, as either reader finds it in the
// entity's context data, and the one conversion of it into an mmMultiLeader.
#pragma once

#include "entities/mmObject.h"

#include <cstdint>
#include <string>
#include <vector>

class DrawingDatabase;

struct MultiLeaderParts {
    // A leader root: its lines run to `last`, where the landing starts.
    struct Leader {
        bool hasLast = false;
        Vertex2 last;               // where the lines meet the landing
        Vertex2 dogleg;             // the landing's direction (a unit vector)
        double doglegLength = 0;    // the landing's length; 0 draws none
        std::vector<std::vector<Vertex2>> lines;  // each line from its arrowhead on
    };
    std::vector<Leader> leaders;
    double arrowSize = 0;        // 0 or less: the default of 2.5
    bool leadersShown = true;    // false: the leaders are invisible, only the content draws
    bool splines = false;        // the leader lines are smooth curves through their points
    // Colours (RGB words) of the leaders and of the content when they have
    // their own; -1 takes the entity's.
    int64_t leaderRgb = -1;
    int64_t contentRgb = -1;

    // Text content, its bytes as the file stores them.
    bool hasText = false;
    std::string text;
    bool caretCodes = false;     // the text spells control characters as ^X
    Vertex2 textLocation;
    Vertex2 textDirection;       // (0, 0): the rotation alone turns the text
    double textHeight = 0;
    double textRotation = 0;     // radians
    double textWidth = 0;        // the width the text wraps at; 0 never wraps
    int32_t attachment = 1;      // 1 to 9, as an MTEXT's
    std::string textStyle;       // the name of the text's style (empty: STANDARD)

    // Block content: the name of the block it draws (empty: none).
    std::wstring blockName;
    Vertex2 blockPosition;
    double blockScaleX = 1, blockScaleY = 1;
    double blockRotation = 0;    // radians
};

// Builds the multileader: each leader line with its arrowhead (ending at its
// root's landing point), the landings, then the content (text laid out as an
// MTEXT, or a reference of the block). Null when nothing of it draws. At
// most mmMultiLeader::kMaxLines lines are kept.
EntityPtr BuildMultiLeader(const MultiLeaderParts& parts, const mmObject& properties, DrawingDatabase& drawing);
