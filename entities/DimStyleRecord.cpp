/*
 * Builds the default dimension style; fields not set here keep the initial values of the struct.
 */
#include "entities/DimStyleRecord.h"

DimStyleRecord DimStyleRecord::Standard(int32_t number) {
    DimStyleRecord r;
    r.number = number;
    r.name = L"Standard";
    r.textHeight = 2.5;
    r.arrowSize = 2.5;
    r.extExtension = 1.25;
    r.extOffset = 0.625;
    r.textGap = 0.625;
    r.textColor = 256;
    return r;
}
