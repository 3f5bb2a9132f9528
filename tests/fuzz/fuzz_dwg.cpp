// libFuzzer target: the DWG reader over arbitrary bytes.
#include "dwg/DwgFileReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DwgFile file;
    ReadDwgBuffer(data, size, file);
    return 0;
}
