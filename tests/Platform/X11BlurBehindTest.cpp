// Whether the desktop blurs behind windows, read from a stub of the root window's properties,
// and the property value a region becomes.
#include "Platform/X11/X11BlurBehind.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::x11;

namespace {

class StubReader final : public BlurSupportReader {
public:
    bool compositor = false;
    bool announced = false;         // the property on the root window
    std::vector<QString> supported; // _NET_SUPPORTED
    std::vector<std::string> asked; // root properties looked up
    bool compositorRunning() override { return compositor; }
    bool rootHasProperty(const char* name) override {
        asked.emplace_back(name);
        return announced;
    }
    std::vector<QString> supportedNames() override { return supported; }
};

} // namespace

TEST(X11BlurBehind, OfferedOnlyWhereARunningCompositorAnnouncesTheProperty) {
    const QString name = QString::fromLatin1(blurBehindProperty);
    const struct {
        bool compositor;
        bool announced;
        std::vector<QString> supported;
        bool offered;
    } cases[] = {
        {false, false, {}, false},
        {false, true, {name}, false}, // a property left behind by a compositor that quit
        {true, false, {}, false},     // composites, but does not blur
        {true, false, {"_NET_WM_STATE", "_NET_ACTIVE_WINDOW"}, false},
        {true, true, {}, true},
        {true, false, {"_NET_WM_STATE", name}, true},
    };
    for (const auto& c : cases) {
        StubReader reader;
        reader.compositor = c.compositor;
        reader.announced = c.announced;
        reader.supported = c.supported;
        EXPECT_EQ(blurBehindOffered(reader), c.offered) << c.compositor << c.announced << c.supported.size();
        if (c.compositor) {
            ASSERT_FALSE(reader.asked.empty());
            EXPECT_EQ(reader.asked.front(), "_KDE_NET_WM_BLUR_BEHIND_REGION");
        }
    }
}

TEST(X11BlurBehind, ARegionBecomesRectanglesWithinTheWindow) {
    EXPECT_TRUE(blurRegionValue({}).empty()) << "empty: the whole window";
    EXPECT_EQ(blurRegionValue({QRect(0, 628, 1920, 452)}), (std::vector<std::uint32_t>{0, 628, 1920, 452}));
    // Empty rectangles are dropped; parts left of or above the window are cut off.
    EXPECT_EQ(blurRegionValue({QRect(10, 20, 0, 5), QRect(-10, -5, 30, 20), QRect(5, 6, 7, 8)}),
              (std::vector<std::uint32_t>{0, 0, 20, 15, 5, 6, 7, 8}));
}
