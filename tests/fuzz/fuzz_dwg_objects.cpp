// libFuzzer target: object framing and the type decoders over arbitrary
// object bytes, past the section CRCs that stop most inputs of fuzz_dwg.
// The first byte picks the release; objects are decoded at the first 32
// offsets of the rest.
#include "dwg/DwgObjectDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    DwgFile file;
    file.release = 1 + data[0] % 4;
    const char* names[] = {"HATCH", "LAYOUT", "LWPOLYLINE"};
    for (const char* name : names) {
        DwgClass c;
        c.number = static_cast<uint32_t>(500 + file.classes.size());
        c.dxfName = name;
        file.classes.push_back(c);
    }
    DwgBitStream s(data + 1, static_cast<uint32_t>(size - 1), file.release);
    for (uint32_t offset = 0; offset < 32 && offset < s.size; ++offset) {
        file.objectBytes = 0;
        DecodeDwgObject(file, s, offset);
    }
    ResolveDwgReferences(file);
    return 0;
}
