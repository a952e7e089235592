// A drag a page starts itself, with the page's view in a window of ours as the app's browser
// window holds it (the app's end is the RemoteEngine with the desktop's embedding, the page host
// the real one): the page's selected text dragged onto the page's own field arrives there, and
// however the drag ends (dropped, Escape, the host gone) our windows take drops again.
#include "PageHost/Display/RealPageWindow.h"
#include "support/Wait.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QWindow>

namespace vl {
namespace {

using test::waitUntil;

// A line of selected text above a field; what the field holds becomes the page's address's
// fragment, which the app reads with the page's state. Once the page has heard a drag leave it
// (a leave not part of going from one element on to the next, whose enter comes first), what it
// says after begins with "left-": a drag that stays over the page never leaves it.
const QString pageHtml = QStringLiteral(
    "<!DOCTYPE html><html><body style=\"margin:0;overflow:hidden;background:#fff\">"
    "<div id=\"t\" style=\"height:100px;font-size:60px;line-height:100px;padding-left:20px\">dragme</div>"
    "<input id=\"f\" style=\"display:block;box-sizing:border-box;margin:60px 0 0 0;width:300px;"
    "height:100px;font-size:40px\">"
    "<div id=\"d\" draggable=\"true\" style=\"position:absolute;left:330px;top:10px;width:100px;"
    "height:80px;background:#36c\"></div>"
    "<div id=\"z\" style=\"position:absolute;left:330px;top:160px;width:100px;height:100px;"
    "background:#c63\"></div>"
    "<script>let left = false; let entered = false;"
    "const say = (what) => { location.hash = (left ? 'left-' : '') + what; };"
    "document.addEventListener('dragenter', () => { entered = true; }, true);"
    "document.addEventListener('dragover', () => { entered = false; }, true);"
    "document.addEventListener('dragleave', () => { left = left || !entered; entered = false; }, true);"
    "const f = document.getElementById('f');"
    "f.addEventListener('input', () => say(encodeURIComponent(f.value)));"
    "let overs = 0; const over = () => { if (++overs === 3) say('over'); };"
    "f.addEventListener('dragover', over);"
    "document.getElementById('d').addEventListener('dragstart', (e) => "
    "e.dataTransfer.setData('text/plain', 'box'));"
    "const z = document.getElementById('z');"
    "z.addEventListener('dragover', (e) => { e.preventDefault(); over(); });"
    "z.addEventListener('drop', (e) => { e.preventDefault(); "
    "say('dropped-' + e.dataTransfer.getData('text/plain')); });"
    "const r = document.createRange(); r.selectNodeContents(document.getElementById('t'));"
    "getSelection().removeAllRanges(); getSelection().addRange(r);"
    "location.hash = 'ready';</script>"
    "</body></html>");
// Where the text, the field, the draggable box and the box's drop zone are in the page, in points.
constexpr QPoint textAt(70, 50);
constexpr QPoint fieldAt(120, 210);
constexpr QPoint boxAt(380, 50);
constexpr QPoint zoneAt(380, 210);

// Tells each time a widget hears a drag move over it.
class DragWatch final : public QObject {
public:
    DragWatch(QWidget* widget, std::function<void()> moved) : moved_(std::move(moved)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragMove) moved_();
        return false;
    }

private:
    std::function<void()> moved_;
};

enum class DragEnd {
    DroppedOnTheField,
    // The page's draggable box dropped onto its drop zone (the page's own drag and drop).
    BoxDroppedOnTheZone,
    // Out of the page onto a field of the window around it.
    DroppedOnTheAppsField,
    Escape,
    // Before the drag went on into the page's window: only the drag's end tells the app.
    EscapeAtOnce,
    DroppedOnTheDesktop,
    HostKilled,
};

struct DragCase {
    const char* name;
    DragEnd end;
};

class PageDragDesktop : public test::RealPageWindow, public ::testing::WithParamInterface<DragCase> {
protected:
    PageDragDesktop() : RealPageWindow(pageHtml) {}

    void SetUp() override {
        RealPageWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(
            waitUntil([&] { return area_->client() != 0 && fragment_ == QLatin1String("ready"); }, 30000))
            << "the page did not show; its fragment: " << fragment_.toStdString();
        ASSERT_TRUE(takesDrops()) << "the toolkit made our window no drop target";
        // A drag's place on the screen reaches our widgets through where the toolkit thinks the
        // window is, which it learns some time after the window manager placed it.
        ASSERT_TRUE(waitUntil(
            [&] {
                return test::desktopPixels(window_.windowHandle()->position(), window_.devicePixelRatioF()) ==
                       rootOrigin(window_.winId());
            },
            10000))
            << "the toolkit does not know where its window is";
    }
    void TearDown() override {
        test::xdotool({"mouseup", "1"});
        RealPageWindow::TearDown();
    }

    // Whether our top-level window says it takes drops, as a drag source reads it.
    bool takesDrops() const {
        auto cookie = xcb_get_property(x_->get(), 0, xcb_window_t(window_.winId()), x_->atom("XdndAware"),
                                       XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
        x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_->get(), cookie, nullptr));
        return reply && reply->type != XCB_NONE;
    }

    // A point of the page (in points) in the root window's pixels, from where the X server has
    // the area (the toolkit learns where its window went only some time after it was placed).
    QPoint pagePoint(QPoint points) const {
        const qreal ratio = area_->devicePixelRatioF();
        return rootOrigin(area_->winId()) + QPoint(qRound(points.x() * ratio), qRound(points.y() * ratio));
    }
    QPoint rootOrigin(WId window) const {
        x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            x_->get(), xcb_translate_coordinates(x_->get(), xcb_window_t(window), x_->root(), 0, 0),
            nullptr));
        return origin ? QPoint(origin->dst_x, origin->dst_y) : QPoint();
    }
    static bool moveTo(QPoint at) {
        return test::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    }
    // Moves about `at` (as a hand does) until `done`: the drag's source acts on motion.
    static bool moveAboutUntil(QPoint at, const std::function<bool()>& done) {
        int step = 0;
        return waitUntil(
            [&] {
                ++step;
                moveTo(at + QPoint(step % 2 * 6, step % 3 * 4));
                return waitUntil(done, 100);
            },
            10000);
    }
};

TEST_P(PageDragDesktop, APagesOwnDragReachesThePageAndOurWindowsTakeDropsAgainAfter) {
    const DragEnd end = GetParam().end;
    const bool box = end == DragEnd::BoxDroppedOnTheZone;
    const QPoint text = pagePoint(box ? boxAt : textAt);
    const QPoint field = pagePoint(box ? zoneAt : fieldAt);
    ASSERT_TRUE(moveTo(text));
    ASSERT_TRUE(test::xdotool({"mousedown", "1"}));
    // The drag starts after some movement; over the page, our window stops taking drops.
    ASSERT_TRUE(moveAboutUntil(text + QPoint(8, 4), [&] { return !takesDrops(); }))
        << "our window still takes the page's drag";

    if (end == DragEnd::EscapeAtOnce) {
        ASSERT_TRUE(test::xdotool({"key", "Escape"}));
        EXPECT_TRUE(waitUntil([&] { return takesDrops(); }, 5000)) << "not after Escape";
        ASSERT_TRUE(test::xdotool({"mouseup", "1"}));
    }
    if (end == DragEnd::DroppedOnTheDesktop) {
        // Out of the window to its left, onto the bare desktop.
        const QPoint outside(pagePoint(QPoint(0, 0)).x() - 60, text.y());
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(moveTo(text + (outside - text) * i / 4));
        EXPECT_TRUE(moveAboutUntil(outside, [&] { return takesDrops(); }))
            << "not after the drag left the page";
        ASSERT_TRUE(test::xdotool({"mouseup", "1"}));
    }
    if (end == DragEnd::DroppedOnTheAppsField) {
        const QPoint appField =
            pagePoint(QPoint(0, 0)) +
            (appField_->geometry().center() - area_->geometry().topLeft()) * area_->devicePixelRatioF();
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(moveTo(text + (appField - text) * i / 4));
        // Over the field, which hears the drag once our windows take drops again; moved on until it
        // has heard it a few times since (its answers reach the drag's source).
        int heard = 0;
        DragWatch watch(appField_, [&] { heard = takesDrops() ? heard + 1 : 0; });
        EXPECT_TRUE(moveAboutUntil(appField, [&] { return heard >= 3; }))
            << "the app's field did not hear the drag";
        ASSERT_TRUE(test::xdotool({"mouseup", "1"}));
        EXPECT_TRUE(waitUntil([&] { return appField_->text() == QLatin1String("dragme"); }, 10000))
            << "the app's field holds " << appField_->text().toStdString();
    }
    if (end == DragEnd::DroppedOnTheField || box || end == DragEnd::Escape || end == DragEnd::HostKilled) {
        // Over the field, moved within it until the page takes it as the drop's place.
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(moveTo(text + (field - text) * i / 4));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(moveTo(field + QPoint(i * 6, 0)));
        // Our window lets the drag through all the while it is over the page.
        EXPECT_FALSE(takesDrops());
    }
    if (end == DragEnd::DroppedOnTheField || box) {
        // Released once the page has heard the drag over its target three times: a first drag on
        // a fresh display reaches the page's process later than the pointer gets there, and the
        // page's answer to the first (it takes the drop) reaches the drag some moves later.
        const auto heardOver = [&] {
            return fragment_ == QLatin1String("over") || fragment_.startsWith(QLatin1String("left-"));
        };
        ASSERT_TRUE(moveAboutUntil(field, heardOver))
            << "the page did not hear the drag over its target; its fragment is #" << fragment_.toStdString();
        ASSERT_TRUE(fragment_ == QLatin1String("over"))
            << "the page heard the drag leave it while it was over the page: #" << fragment_.toStdString();
    }
    if (end == DragEnd::DroppedOnTheField || box) {
        ASSERT_TRUE(test::xdotool({"mouseup", "1"}));
        const QLatin1String arrived(box ? "dropped-box" : "dragme");
        EXPECT_TRUE(waitUntil([&] { return fragment_ == arrived; }, 10000))
            << "the page's fragment is #" << fragment_.toStdString();
    }
    if (end == DragEnd::Escape) {
        ASSERT_TRUE(test::xdotool({"key", "Escape"}));
        EXPECT_TRUE(waitUntil([&] { return takesDrops(); }, 5000)) << "not after Escape";
        ASSERT_TRUE(test::xdotool({"mouseup", "1"}));
    }
    if (end == DragEnd::HostKilled) {
        host_.kill();
        ASSERT_TRUE(waitUntil([&] { return lost_; }, 10000));
        ASSERT_TRUE(test::xdotool({"mouseup", "1"}));
    }
    EXPECT_TRUE(waitUntil([&] { return takesDrops(); }, 5000));
    if (end != DragEnd::DroppedOnTheField && !box) {
        // Nothing dropped: at most the field heard the drag pass over it.
        QApplication::processEvents();
        EXPECT_TRUE(fragment_ == QLatin1String("ready") || fragment_ == QLatin1String("over"))
            << "the page's fragment is #" << fragment_.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, PageDragDesktop,
                         ::testing::Values(DragCase{"DroppedOnTheField", DragEnd::DroppedOnTheField},
                                           DragCase{"BoxDroppedOnTheZone", DragEnd::BoxDroppedOnTheZone},
                                           DragCase{"DroppedOnTheAppsField", DragEnd::DroppedOnTheAppsField},
                                           DragCase{"Escape", DragEnd::Escape},
                                           DragCase{"EscapeAtOnce", DragEnd::EscapeAtOnce},
                                           DragCase{"DroppedOnTheDesktop", DragEnd::DroppedOnTheDesktop},
                                           DragCase{"HostKilled", DragEnd::HostKilled}),
                         [](const ::testing::TestParamInfo<DragCase>& tested) {
                             return std::string(tested.param.name);
                         });

// A drag of another program (a toolkit one, as most are) over the page: the app passes it on,
// and the page takes the drop as it would in our own process.
class ForeignDragDesktop : public PageDragDesktop {
protected:
    void TearDown() override {
        PageDragDesktop::TearDown();
        if (source_.state() != QProcess::NotRunning) {
            source_.kill();
            source_.waitForFinished(5000);
        }
    }
    QProcess source_;
};

TEST_F(ForeignDragDesktop, AnotherProgramsTextDroppedOnThePageArrives) {
    const struct {
        const char* where;
        QPoint at;
        const char* arrived;
    } targets[] = {{"the field", fieldAt, "from afar"}, {"the drop zone", zoneAt, "dropped-from afar"}};
    // Right of our window, in its points.
    const QRect sourceRect(640, 120, 120, 120);
    source_.start(QStringLiteral(VL_TEST_TEXT_DRAG_SOURCE_EXE),
                  {QStringLiteral("from afar"), QString::number(sourceRect.x()),
                   QString::number(sourceRect.y()), QString::number(sourceRect.width()),
                   QString::number(sourceRect.height())});
    ASSERT_TRUE(waitUntil([&] { return source_.readAllStandardOutput().contains("shown"); }, 10000));
    const qreal ratio = window_.devicePixelRatioF();
    const QPoint from = (sourceRect.center() * ratio);
    QByteArray told;
    for (const auto& target : targets) {
        SCOPED_TRACE(target.where);
        const QPoint to = pagePoint(target.at);
        ASSERT_TRUE(moveTo(from));
        ASSERT_TRUE(test::xdotool({"mousedown", "1"}));
        for (int i = 1; i <= 6; ++i)
            ASSERT_TRUE(moveTo(from + (to - from) * i / 6));
        // Moved about over the target until the page has heard the drag over it three times, and
        // the app twice since: the page's answer (it takes the drop) has come back to the app by
        // then, and from there to the drag's source.
        int heard = 0;
        DragWatch watch(area_, [&] {
            if (fragment_ == QLatin1String("over")) ++heard;
        });
        ASSERT_TRUE(moveAboutUntil(to, [&] { return heard >= 2; }))
            << "the page did not hear the drag; its fragment is #" << fragment_.toStdString();
        ASSERT_TRUE(test::xdotool({"mouseup", "1"}));
        EXPECT_TRUE(waitUntil([&] { return fragment_ == QLatin1String(target.arrived); }, 10000))
            << "the page's fragment is #" << fragment_.toStdString();
        // The source learns the page took the drop (a copy, or a move into a field).
        EXPECT_TRUE(waitUntil(
            [&] {
                told += source_.readAllStandardOutput();
                return told.contains("ended");
            },
            10000));
        EXPECT_TRUE(told.contains("ended 1") || told.contains("ended 2")) << told.toStdString();
        told.clear();
        page_->showHtml(pageHtml);
        ASSERT_TRUE(waitUntil([&] { return fragment_ == QLatin1String("ready"); }, 10000));
    }
}

} // namespace
} // namespace vl
