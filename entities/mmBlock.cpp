/*
 * Stores entities relative to the base point, shifting each object itself, so a second add shifts
 * it again.
 */
#include "entities/mmBlock.h"

#include "entities/EntityTransform.h"

mmBlock::mmBlock(const std::wstring& n, uint32_t num, double bx, double by)
    : number(num), name(n), baseX(bx), baseY(by) {}

void mmBlock::AddEntity(const EntityPtr& e) {
    if (!e) return;
    TranslateEntity(*e, -baseX, -baseY);
    entities.push_back(e);
}
