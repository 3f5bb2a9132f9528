// A block definition: a named group of entities placed by block references.
#pragma once

#include "entities/mmObject.h"

#include <cstdint>
#include <string>
#include <vector>

class mmBlock {
public:
    // The name is held in full and compared exactly by the references.
    mmBlock(const std::wstring& name, uint32_t number, double baseX, double baseY);

    // Moves the entity by minus the base point (vertices and the
    // control points of a spline) and appends it.
    void AddEntity(const EntityPtr& entity);

    uint32_t number = 0;
    std::wstring name;
    std::vector<EntityPtr> entities;
    double baseX = 0, baseY = 0;
};
