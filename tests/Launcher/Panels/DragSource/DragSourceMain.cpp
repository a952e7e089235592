// A small program of its own that lets a file be dragged out of its window, so the desktop
// tests can drop a file onto the launcher the way a file manager does (XDND, a file URL).
// Usage: vl_test_drag_source <file URL> <x> <y>; the URL is offered as given, so a name that
// is not UTF-8 goes out percent-encoded, as file managers send it. Prints "ready <x> <y> <w> <h>" once shown,
// "dragging" as the drag starts and "finished <action>" after it.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Source final : public QWidget {
public:
    explicit Source(QByteArray url) : url_(std::move(url)) {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(120, 120);
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::darkCyan);
        setPalette(palette);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { pressAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || dragging_) return;
        if ((event->position().toPoint() - pressAt_).manhattanLength() < 4) return;
        dragging_ = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), url_ + "\r\n");
        drag->setMimeData(data);
        std::printf("dragging\n");
        std::fflush(stdout);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        std::printf("finished %d\n", int(action));
        std::fflush(stdout);
        dragging_ = false;
    }

private:
    QByteArray url_;
    QPoint pressAt_;
    bool dragging_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    Source source{QByteArray(argv[1])};
    source.move(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt());
    source.show();
    QTimer::singleShot(300, &source, [&source] {
        const QRect frame(source.mapToGlobal(QPoint(0, 0)), source.size());
        std::printf("ready %d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
        std::fflush(stdout);
    });
    return app.exec();
}
