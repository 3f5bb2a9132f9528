#include "dwg/DwgReader.h"

#include "platform/PathText.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

void Write(char* message, size_t capacity, const char* text) {
    if (!message || capacity == 0) return;
    const size_t n = std::min(std::strlen(text), capacity - 1);
    std::memcpy(message, text, n);
    message[n] = 0;
}

// The release from the version string in the first six bytes: 1 R13, 2 R14,
// 3 R2000, 4 R2004, 5 R2007, 6 R2010, 7 R2013 ("------"); 0 for none.
int RecognizeRelease(const char head[6]) {
    static const char* const kVersions[7] = {"AC1012", "AC1014", "AC1015", "AC1018",
                                             "AC1021", "AC1024", "------"};
    for (int i = 0; i < 7; ++i)
        if (std::memcmp(head, kVersions[i], 6) == 0) return i + 1;
    return 0;
}

}  // namespace

bool ReadDwgFile(const std::wstring& path, char* message, size_t capacity) {
    int release = 0;
    if (!path.empty()) {
        std::error_code ec;
        const std::filesystem::path p = NativePath(path);
        if (!p.empty() && std::filesystem::is_regular_file(p, ec) && !ec) {
            std::ifstream file(p, std::ios::binary);
            char head[6] = {0};
            if (file && file.read(head, 6) && file.gcount() == 6) release = RecognizeRelease(head);
        }
    }
    switch (release) {
    case 5:
        Write(message, capacity, "DWG file version R2007 is not supported at this moment!");
        return false;
    case 6:
        Write(message, capacity, "DWG file version R2010 is not supported at this moment!");
        return false;
    case 7:
        Write(message, capacity, "DWG file version R2013 is not supported at this moment!");
        return false;
    case 0:
        Write(message, capacity, "DWG file versions <R13 are not supported at this moment!");
        return false;
    default:
        // R13 to R2004: the decoder is not part of this build yet.
        return false;
    }
}
