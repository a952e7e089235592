// Another program's drag for the desktop tests: a frameless window kept above others at the
// given place; a press and some movement in it starts a drag of the given text. It prints
// "shown" once mapped and "ended <action>" when its drag ends.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

class Source final : public QWidget {
public:
    explicit Source(QString text) : text_(std::move(text)) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setStyleSheet("background:#3a3");
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        // Painted: the window manager has placed and mapped it, so a press there reaches it.
        if (std::exchange(painted_, true)) return;
        QTimer::singleShot(0, this, [] {
            std::printf("shown\n");
            std::fflush(stdout);
        });
    }
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        // Queued: the drag's loop does not run inside this handler.
        if (dragging_) return;
        dragging_ = true;
        QTimer::singleShot(0, this, [this] {
            auto* drag = new QDrag(this);
            auto* carried = new QMimeData;
            carried->setText(text_);
            carried->setData("application/x-not-for-pages", "secret");
            drag->setMimeData(carried);
            const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
            std::printf("ended %d\n", int(done));
            std::fflush(stdout);
            dragging_ = false;
        });
    }

private:
    QString text_;
    QPoint pressedAt_;
    bool dragging_ = false;
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) return 2;
    Source source(args[1]);
    source.setGeometry(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    source.show();
    return app.exec();
}
