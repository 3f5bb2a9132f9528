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

    // Moves the entity by minus the base point (vertices, grips, and the
    // control points of a spline), numbers it and appends it.
    void AddEntity(const EntityPtr& entity);

    // What one expansion of the block costs a reference (the sum of
    // CopyCost over its entities), worked out again when entities were
    // added since it was last asked for.
    size_t CopyCost() const;

    uint32_t entityCounter = 0;
    uint32_t number = 0;
    std::wstring name;
    std::vector<EntityPtr> entities;
    double baseX = 0, baseY = 0;

private:
    mutable size_t cost_ = 0;
    mutable size_t costedEntities_ = 0;  // entities counted in cost_
};
