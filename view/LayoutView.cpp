/*
 * Shows model space or one sheet through db.entities, parking model space in db.modelSpace while
 * shownLayout is 0 or more.
 */
#include "view/LayoutView.h"

#include "drawing/DrawingDatabase.h"
#include "view/Renderer.h"

void ShowModelSpace(DrawingDatabase& db) {
    if (db.shownLayout >= 0) {
        db.entities.swap(db.modelSpace);
        db.modelSpace.clear();
    }
    db.shownLayout = -1;
    db.hasSheetFrame = false;
}

bool ShowLayout(DrawingDatabase& db, int32_t index) {
    // Without this, going from sheet to sheet would park the first sheet's entities as model
    // space.
    ShowModelSpace(db);
    if (index < 0 || size_t(index) >= db.layouts.size()) return false;
    const Layout& layout = db.layouts[size_t(index)];
    if (layout.model) return true;
    (void)MeasureDrawing(db);
    // Must follow the measuring, which settles the entities db.entities holds at that moment.
    db.modelSpace.swap(db.entities);
    db.entities = layout.entities;
    db.shownLayout = index;
    Extents sheet;
    db.hasSheetFrame = layout.PaperBox(sheet);
    if (db.hasSheetFrame) db.sheetFrame = sheet;
    return true;
}
