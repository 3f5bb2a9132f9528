// libFuzzer target: object framing and the type decoders over arbitrary
// object bytes, past the section CRCs that stop most inputs of fuzz_dwg.
#include "tests/fuzz/DwgObjectsHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DwgFile file;
    DecodeDwgObjectsAtEveryOffset(data, size, file);
    return 0;
}
