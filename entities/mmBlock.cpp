#include "entities/mmBlock.h"

mmBlock::mmBlock(const std::wstring& n, uint32_t num, double bx, double by)
    : number(num), name(n.substr(0, 51)), baseX(bx), baseY(by) {}

void mmBlock::AddEntity(const EntityPtr& e) {
    if (!e) return;
    for (Vertex2& v : e->vertices) v = Vertex2{v.x - baseX, v.y - baseY};
    for (Vertex2& g : e->grips) g = Vertex2{g.x - baseX, g.y - baseY};
    e->number = int32_t(entityCounter++);
    entities.push_back(e);
}
