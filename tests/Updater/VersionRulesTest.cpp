/*
 * Pins down how version texts are read and compared, with tables of inputs and expected answers.
 * Comparison with isNewerVersion() tolerates malformed text, whereas isStrictVersion() rejects it.
 * The remaining tests take a system's version from os-release text and decide whether a release's
 * minimum allows it to run there.
 */
#include "Updater/VersionRules.h"

#include <gtest/gtest.h>

using namespace vl::update;

TEST(VersionRules, ComparesVersionTexts) {
    struct Case {
        const char* candidate;
        const char* reference;
        bool newer;
    };
    // Parts compare as numbers, so 1.10 is above 1.9, and absent parts count as zero, so 2.0 and 2
    // are equal: neither is newer. A fifth part still counts, and an empty text ranks with 0.
    const Case cases[] = {
        {"1.10", "1.9", true},      {"1.9", "1.10", false},
        {"2.0", "2", false},        {"2", "2.0", false},
        {"1.2.0.1", "1.2", true},   {"1..2", "1.2", false},
        {"1.2", "1..2", false},     {"1.2b.3", "1.2", true},
        {"rc2.0", "1.9", false},    {"1.-1", "1", false},
        {"", "0", false},           {"", "1", false},
        {"0.0.1", "", true},        {"-1", "", false},
        {"9.9/../x", "9.9", false}, {"1.2.3.4.5", "1.2.3.4", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNewerVersion(c.candidate, c.reference), c.newer) << c.candidate << " vs " << c.reference;
}

TEST(VersionRules, StrictFormAcceptsOnlyOneToFourDottedNumbers) {
    for (const char* good : {"1", "2.0", "1.2.3", "10.20.30.40", "0"})
        EXPECT_TRUE(isStrictVersion(good)) << good;
    // The twenty nines are well formed but exceed even an unsigned 64-bit integer.
    for (const char* bad : {"", "1.", ".1", "1..2", "1.2.3.4.5", "1.2b", "-1", "+1", "1.-1", " 1", "1 ",
                            "9.9/../x", "1/2", "v1.0", "99999999999999999999", "1.2\n"})
        EXPECT_FALSE(isStrictVersion(bad)) << bad;
}

TEST(VersionRules, SystemVersionComesFromOsReleaseInMajorMinorForm) {
    struct Case {
        const char* record;
        const char* version;
    };
    // Each part is read as a number, so 22.04 becomes 22.4; a lone 12 gains a zero and 13.5.1
    // loses its third part. A missing or non-numeric VERSION_ID gives an empty version.
    const Case cases[] = {
        {"NAME=\"Debian\"\nVERSION_ID=\"12\"\n", "12.0"},
        {"VERSION_ID=22.04\nID=ubuntu\n", "22.4"},
        {"VERSION_ID='13.5.1'\n", "13.5"},
        {"ID=arch\n", ""},
        {"VERSION_ID=\"rolling\"\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemVersionFromOsRelease(c.record), c.version) << c.record;
}

TEST(VersionRules, MinimumSystemGate) {
    struct Case {
        const char* minimum;
        const char* system;
        bool supported;
    };
    // A minimum of 13.5.1 is refused on 13.5, since the system's absent third part counts as 0. An
    // empty system version meets only a minimum of 0 here.
    const Case cases[] = {
        {"14", "14.0", true},    {"14.0.0", "14.0", true}, {"13.5.1", "13.5", false}, {"12", "13.0", true},
        {"13.6", "13.5", false}, {"1", "", false},         {"0", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSystemVersionSupported(c.minimum, c.system), c.supported)
            << c.minimum << " on " << c.system;
}

// A release's minimum belongs to the distribution it names; a rolling release (no
// VERSION_ID) is never too old.
TEST(VersionRules, SystemGateComparesOnlyOnTheNamedDistribution) {
    struct Case {
        const char* osRelease;
        const char* releaseSystem;
        const char* minimum;
        bool runs;
    };
    // Debian 12 is too old for a Debian minimum of 13, yet Ubuntu 22.04 passes the same release
    // because the names differ. A release that names no distribution runs even with a minimum of
    // 99.
    const Case cases[] = {
        {"ID=debian\nVERSION_ID=\"12\"\n", "debian", "13", false},
        {"ID=debian\nVERSION_ID=\"12\"\n", "debian", "12", true},
        {"ID=ubuntu\nVERSION_ID=\"22.04\"\n", "debian", "13", true},
        {"ID=\"debian\"\nVERSION_ID=12\n", "debian", "12.1", false},
        {"ID=debian\nPRETTY_NAME=\"Debian trixie/sid\"\n", "debian", "13", true},
        {"ID=arch\n", "arch", "99", true},
        {"ID=debian\nVERSION_ID=\"12\"\n", "", "99", true},
    };
    for (const Case& c : cases) {
        const SystemRelease system = systemReleaseFromOsRelease(c.osRelease);
        EXPECT_EQ(releaseRunsOn(c.releaseSystem, c.minimum, system), c.runs)
            << c.osRelease << " release for " << c.releaseSystem << " " << c.minimum;
    }
    EXPECT_EQ(systemReleaseFromOsRelease("NAME=x\nID='fedora'\nVERSION_ID=40\n").id, "fedora");
}
