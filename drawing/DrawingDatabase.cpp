#include "drawing/DrawingDatabase.h"

DrawingDatabase& Drawing() {
    static DrawingDatabase db;
    return db;
}
