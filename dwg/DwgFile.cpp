#include "dwg/DwgFile.h"

#include <unordered_map>

DwgClass ReadDwgClassRecord(DwgBitStream& stream) {
    DwgClass c;
    c.number = stream.ReadBS();
    c.version = stream.ReadBS();
    c.applicationName = stream.ReadT();
    c.className = stream.ReadT();
    c.dxfName = stream.ReadT();
    // Some writers count the terminating zero of the names in their length.
    for (std::string* name : {&c.className, &c.dxfName})
        while (!name->empty() && name->back() == '\0') name->pop_back();
    c.wasZombie = stream.ReadB();
    c.itemClassId = stream.ReadBS();
    return c;
}

DwgHandleRef* ReadDwgHandleRef(DwgBitStream& data, const DwgObject* referencing, DwgFile& file) {
    DwgBitStream& stream = data.HandleStream();
    // Past the budget the object is refused; its few single references
    // are still kept, so that the caller has one to hold.
    if (file.references.size() >= file.maxReferences) stream.MarkOverrun();
    auto ref = std::make_unique<DwgHandleRef>();
    ref->handle = stream.ReadH();
    ref->absolute = referencing ? DwgAbsoluteHandle(ref->handle, referencing->handle.value)
                                : ref->handle.value;
    file.references.push_back(std::move(ref));
    return file.references.back().get();
}

void ReadDwgHandleRefs(DwgBitStream& data, uint32_t count, const DwgObject* referencing,
                       DwgFile& file, std::vector<DwgHandleRef*>& out) {
    DwgBitStream& stream = data.HandleStream();
    // Every handle takes at least one byte.
    if (!stream.CanHold(count, 8) || file.references.size() > file.maxReferences ||
        count > file.maxReferences - file.references.size()) {
        stream.MarkOverrun();
        return;
    }
    out.reserve(out.size() + count);
    for (uint32_t i = 0; i < count; ++i) out.push_back(ReadDwgHandleRef(stream, referencing, file));
}

void ResolveDwgReferences(DwgFile& file) {
    std::unordered_map<uint32_t, DwgObject*> byHandle;
    byHandle.reserve(file.objects.size());
    for (const auto& object : file.objects)
        byHandle.emplace(object->handle.value, object.get());  // keeps the first of a handle
    for (const auto& ref : file.references) {
        auto it = byHandle.find(ref->absolute);
        ref->object = it == byHandle.end() ? nullptr : it->second;
    }
}

void ReleaseDwgFile(DwgFile& file) {
    file = DwgFile();
}

const DwgClass* DwgClassForType(const DwgFile& file, uint32_t type) {
    const uint32_t index = type - 500u;
    return index < file.classes.size() ? &file.classes[index] : nullptr;
}
