/*
 * Runs a table of site and feedback settings through makerLink() and compares the address that
 * comes back, or its absence, with the expected text.
 */
#include "Services/MakerLinks.h"

#include <gtest/gtest.h>

using namespace vl;

TEST(MakerLinks, AddressesComeFromTheSettingsOrNotAtAll) {
    struct Case {
        MakerLink link;
        const char* site;
        const char* feedback;
        const char* expected; // empty: no address
    };
    const Case cases[] = {
        {MakerLink::website, "https://maker.test", "", "https://maker.test/vantaloop"},
        {MakerLink::terms, "https://maker.test/", "", "https://maker.test/vantaloop/terms"},
        {MakerLink::privacy, " http://maker.test ", "", "http://maker.test/vantaloop/privacy"},
        {MakerLink::website, "", "", ""},
        {MakerLink::website, "file:///etc", "", ""},
        {MakerLink::website, "javascript:alert(1)", "", ""},
        {MakerLink::website, "maker.test", "", ""},
        {MakerLink::feedback, "", "hello@maker.test", "mailto:hello@maker.test"},
        {MakerLink::feedback, "", "mailto:hello@maker.test", "mailto:hello@maker.test"},
        {MakerLink::feedback, "", "", ""},
        {MakerLink::feedback, "", "not an address", ""},
        {MakerLink::feedback, "", "a@b.test?bcc=c@d.test", ""},
    };
    for (const Case& c : cases) {
        const auto url = makerLink(c.link, c.site, c.feedback);
        // No URL turns into a null QString, which Qt compares equal to an empty one, so an
        // expected "" matches a refused address.
        const QString got = url ? url->toString() : QString();
        EXPECT_EQ(got, QString(c.expected)) << c.site << " / " << c.feedback;
    }
}
