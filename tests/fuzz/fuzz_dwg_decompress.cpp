// libFuzzer target: the R2004 and R2007 page decompressors and containers
// (page map, section map, section rebuild) over arbitrary bytes.
#include "dwg/DwgR2004.h"
#include "dwg/DwgR2007.h"
#include "dwg/DwgR21Decompress.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the output size, the rest is the stream.
    const size_t capacity = (size_t(data[0]) << 8 | data[1]) + 1;
    std::vector<uint8_t> out(capacity);
    size_t written = 0;
    DwgDecompress(data, size, 2, size - 2, out.data(), out.size(), written);
    if (written > capacity) __builtin_trap();

    written = 0;
    DwgR21Decompress(data + 2, size - 2, out.data(), out.size(), written);
    if (written > capacity) __builtin_trap();

    R2007Container r2007;
    if (ReadR2007Container(data, size, r2007) == 0)
        for (const R2007Section& s : r2007.sections) {
            std::vector<uint8_t> section;
            ReadR2007Section(data, size, r2007, s.name.c_str(), section);
        }

    R2004Container c;
    if (ReadR2004Container(data, size, c) == 0)
        for (const R2004SectionRecord& s : c.sections) {
            std::vector<uint8_t> section;
            ReadR2004Section(data, size, c, s.id, section);
        }
    return 0;
}
