// The multileader entity (class MULTILEADER) and the table entity (class
// ACAD_TABLE) of a DWG file: the fields their drawing takes, and their
// decoders.
//
// A multileader carries its content and leaders in context data embedded
// in its own stream; its references are interleaved with those fields in
// the handle stream. A table is an INSERT of its anonymous block, followed
// by the table's cell data, which is not read: only the block is drawn.
#pragma once

#include "dwg/DwgEntities.h"

#include <cstdint>
#include <string>
#include <vector>

// Type numbers the decoder gives objects of these classes (whose own
// numbers vary by file).
constexpr uint32_t kDwgTypeMultiLeader = 0x7F03;
constexpr uint32_t kDwgTypeTable = 0x7F04;

struct DwgMultiLeaderLine {
    std::vector<DwgPoint3> points;  // from the arrowhead on
    // R2010 and later: the line's own type and colour.
    uint16_t leaderType = 1;
    DwgColor color;
};

struct DwgMultiLeaderRoot {
    uint8_t contentValid = 0;
    DwgPoint3 connection;  // where the lines meet the landing
    DwgPoint3 direction;   // the landing's direction
    double landingDistance = 0;
    std::vector<DwgMultiLeaderLine> lines;
};

struct DwgMultiLeaderData : DwgTypeData {
    // Every field up to the entity's own leader settings was read; an
    // object that stops short (a count that cannot fit) is not drawn.
    bool complete = false;
    uint16_t version = 0;  // R2010 and later
    std::vector<DwgMultiLeaderRoot> roots;
    // Context.
    double overallScale = 1;
    DwgPoint3 contentBase;
    double textHeight = 0, arrowSize = 0, landingGap = 0;
    uint8_t hasText = 0;
    std::string text;
    DwgPoint3 textLocation, textDirection;
    double textRotation = 0, textWidth = 0, textBoxHeight = 0, lineSpacingFactor = 0;
    DwgColor textColor;
    uint16_t textAlignment = 1;  // 1 left, 2 centre, 3 right
    DwgHandleRef* textStyle = nullptr;
    uint8_t hasBlock = 0;
    DwgHandleRef* block = nullptr;  // the block record of block content
    DwgPoint3 blockLocation, blockScale{1, 1, 1};
    double blockRotation = 0;
    DwgColor blockColor;
    // The entity's own settings.
    DwgHandleRef* style = nullptr;
    uint32_t overrides = 0;
    uint16_t leaderType = 1;  // 0 invisible, 1 straight, 2 spline
    DwgColor leaderColor;
    uint8_t landingEnabled = 0, doglegEnabled = 0;
    double doglegLength = 0;
    double defaultArrowSize = 0;
    uint16_t contentType = 0;  // 1 block, 2 MTEXT, 3 tolerance
};

// Decoders of the two types (the form of DwgTypeDecoder). The multileader's
// fields are read on copies of the object's streams: fields that run past
// the object, or a count it cannot hold, leave only this entity undrawn.
void DecodeDwgMultiLeader(DwgBitStream& stream, DwgObject& object);
void DecodeDwgTable(DwgBitStream& stream, DwgObject& object);
