#pragma once

#include <QWidget>

#include <functional>

namespace vl::pagehost {

// The native window a page's view lives in, inside a window of the app. Its one child, the
// view, fills it. Tab passing the page's last (or, backwards, its first) field ends here instead
// of moving on inside this process: the app's window has the next field.
class PageHolder final : public QWidget {
public:
    PageHolder();

    std::function<void(bool forward)> onTabOut;
    // The toolkit made the native window anew (the engine switches it to OpenGL when it first
    // composites); with the new id, never with none.
    std::function<void()> onWindowChanged;
    // From now on the window's changes are not reported: the page is going (asking for the
    // window then would make one while the view is destroyed).
    void stopReporting() { reporting_ = false; }

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitView();

    bool reporting_ = true;
};

} // namespace vl::pagehost
