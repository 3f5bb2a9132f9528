// R2007 files whose sections and pages claim far more bytes than their data
// makes: refused as damaged before anything of the claimed size is held.
#include "bench/HostileDrawings.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgR2007.h"
#include "dwg/DwgReader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

long PeakKilobytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(DwgClaims, R2007FilesClaimingGigabytesAreDamaged) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"sections of 1 GiB", hostile::R2007SectionClaims()},
                 {"a page of 1 GiB", hostile::R2007PageClaim()}};
    for (const auto& k : cases) {
        const long before = PeakKilobytes();
        DwgFile file;
        const int rc = ReadDwgBuffer(k.bytes.data(), k.bytes.size(), file);
        EXPECT_EQ(rc, kDwgDamaged) << k.what;
        EXPECT_EQ(file.release, kDwgR2007) << k.what;
        EXPECT_STREQ(DwgReadMessage(file.release, rc), "Error reading DWG file!") << k.what;
        // The claims are never allocated: the peak grows by far less than one.
        EXPECT_LT(PeakKilobytes() - before, 256 * 1024) << k.what;
        ReleaseDwgFile(file);
    }
}

TEST(DwgClaims, R2007SectionsHoldWhatTheirPagesMake) {
    // The same container read section by section: a sound section whose
    // page makes its size, and the claims that are refused.
    using hostile::R2007SectionSpec;
    const std::vector<uint8_t> run = hostile::R21Run();
    const struct {
        const char* what;
        R2007SectionSpec spec;
        int result;
    } cases[] = {
        {"the page makes the section", {"S", 264, run, 264}, R2007Result::Ok},
        {"a section larger than its page", {"S", 265, run, 264}, R2007Result::Damaged},
        {"a page past any ratio", {"S", 1 << 20, run, 1 << 20}, R2007Result::Damaged},
        {"a page its data falls short of", {"S", 300, run, 300}, R2007Result::BadSection},
    };
    for (const auto& k : cases) {
        const std::vector<uint8_t> bytes = hostile::R2007File({k.spec}, 0);
        R2007Container c;
        ASSERT_EQ(ReadR2007Container(bytes.data(), bytes.size(), c), R2007Result::Ok) << k.what;
        std::vector<uint8_t> out;
        EXPECT_EQ(ReadR2007Section(bytes.data(), bytes.size(), c, "S", out), k.result) << k.what;
        if (k.result == R2007Result::Ok) {
            ASSERT_EQ(out.size(), 264u);
            EXPECT_EQ(std::string(out.begin() + 8, out.end()), std::string(256, char(out[7])));
        }
    }
}

}  // namespace
