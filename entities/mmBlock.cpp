#include "entities/mmBlock.h"

#include "entities/EntityCopy.h"
#include "entities/EntityTransform.h"

mmBlock::mmBlock(const std::wstring& n, uint32_t num, double bx, double by)
    : number(num), name(n), baseX(bx), baseY(by) {}

void mmBlock::AddEntity(const EntityPtr& e) {
    if (!e) return;
    TranslateEntity(*e, -baseX, -baseY);
    e->number = int32_t(entityCounter++);
    entities.push_back(e);
}

size_t mmBlock::CopyCost() const {
    if (costedEntities_ != entities.size()) {
        cost_ = 0;
        for (const EntityPtr& e : entities)
            if (e) cost_ += ::CopyCost(*e);
        costedEntities_ = entities.size();
    }
    return cost_;
}
