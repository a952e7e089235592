/*
 * Draws the picture tile and carries the picture to and from storage. A press and release on the
 * empty tile opens the chooser, whose answer goes to `takePickedFile`; saving and removing share
 * the `saving_` flag, so neither starts while the other runs. When one succeeds, the message is
 * cleared, the tile is updated and the notification is posted, in that order. Showing the widget
 * loads the stored picture, and hiding it drops the copy held here.
 */
#include "Launcher/Appearance/ImageSelectorView.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Components/Dialog.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Components/WindowLevel.h"
#include "Launcher/Data/LauncherBackground.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace vl {

namespace {

constexpr int removeButtonSize = 24;

// The round red remove button with its white ring and cross.
class RemoveButton final : public QPushButton {
public:
    explicit RemoveButton(QWidget* parent) : QPushButton(parent) {
        setFixedSize(removeButtonSize, removeButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2 wide pen is centred on the outline, so insetting by 1 keeps the whole ring inside
        // the 24 by 24 button.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(255, 59, 48));
        painter.drawEllipse(circle);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = circle.center();
        const qreal d = 4;
        painter.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
        painter.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
    }
};

} // namespace

ImageSelectorView::ImageSelectorView(qreal fontSize, QWidget* parent)
    : QWidget(parent), fontSize_(fontSize), removeButton_(new RemoveButton(this)) {
    // With a tile of 100 and an overhang of 10 the widget is 110 square. The button's left edge
    // lands at 100 - 24 + 10 = 86, so its right edge meets the widget's at 110.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // The tile's top-right corner, moved out by the overhang.
    removeButton_->move(tileSize - removeButtonSize + overhang, 0);
    removeButton_->hide();
    connect(removeButton_, &QPushButton::clicked, this, &ImageSelectorView::removeImage);
}

QRectF ImageSelectorView::tileRect() const {
    return {0, double(overhang), double(tileSize), double(tileSize)};
}

void ImageSelectorView::showImage(const QImage& image) {
    selectedImage_ = image;
    // Cleared so that the next paint scales the new picture; a leftover pixmap of the right size
    // would be drawn in its place.
    scaled_ = QPixmap();
    removeButton_->setVisible(!image.isNull());
    update();
}

void ImageSelectorView::setMessage(const QString& message) {
    if (message_ == message) return;
    message_ = message;
    emit messageChanged(message_);
}

void ImageSelectorView::takePickedFile(const std::optional<QUrl>& file) {
    if (!file || saving_) return;
    saving_ = true;
    // Read, checked and copied on a worker: a large file never holds up the settings.
    saveLauncherBackgroundImage(
        file->toLocalFile(), this, [this](const std::optional<BackgroundError>& error) {
            saving_ = false;
            if (error) {
                // A refused or failed pick keeps the picture there was and tells the user why.
                const bool refused = error->domain == QLatin1String("ImageBackground") &&
                                     (error->code == 2 || error->code == 3);
                // Codes 2 and 3 of that domain are shown with their own message; other failures
                // get the general text.
                setMessage(refused ? error->message : localized("launcher.settings.background.image_failed"));
                return;
            }
            setMessage({});
            showImage(cachedLauncherBackgroundImage());
            NotificationCenter::shared().post("LauncherImageChanged");
        });
}

void ImageSelectorView::removeImage() {
    // On a worker too; a save or removal under way finishes first.
    if (saving_) return;
    saving_ = true;
    removeLauncherBackgroundImage(this, [this](const std::optional<BackgroundError>& error) {
        saving_ = false;
        // A failed removal leaves the picture and the message as they were, and observers hear
        // nothing.
        if (error) return;
        setMessage({});
        showImage({});
        NotificationCenter::shared().post("LauncherImageChanged");
    });
}

void ImageSelectorView::openChooser() {
    emit choosing();
    // The answer may come after the tile is gone; the guarded pointer is null by then and the
    // answer is dropped.
    QPointer<ImageSelectorView> self(this);
    Dialog::chooseFile({"png", "jpg", "jpeg", "gif", "tif", "tiff"}, WindowLevel::popUpMenu,
                       [self](std::optional<QUrl> file) {
                           if (self) self->takePickedFile(file);
                       });
}

void ImageSelectorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadLauncherBackgroundImage(this, [this](const BackgroundPicture& picture) {
        // The load can finish after the tile was hidden again; taking the picture then would undo
        // what `hideEvent` cleared.
        if (!isVisible()) return;
        showImage(picture.image);
        if (!picture.refusal.isEmpty()) setMessage(picture.refusal);
    });
}

void ImageSelectorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    showImage({});
}

void ImageSelectorView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A tile with a picture does not react to presses, so the picture has to be removed before a
    // click can choose another.
    if (!hasImage()) {
        pressed_ = true;
        update();
    }
}

void ImageSelectorView::mouseMoveEvent(QMouseEvent*) {
    if (!hasImage() && !pressed_ && QGuiApplication::mouseButtons() & Qt::LeftButton) {
        pressed_ = true;
        update();
    }
}

void ImageSelectorView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Worked out before `pressed_` is cleared. A picture that arrived between press and release
    // keeps the chooser closed.
    const bool open = !hasImage() && pressed_;
    pressed_ = false;
    update();
    // Released anywhere, inside the tile or not, the press opens the chooser.
    if (open) openChooser();
}

void ImageSelectorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = tileRect();
    const QPainterPath clip = kit::roundedRect(tile, 10);
    const QColor tint = pressed_ ? kit::accent(this) : kit::secondary(this);
    painter.fillPath(clip, kit::withOpacity(tint, 0.2));
    if (hasImage()) {
        // Measured in device pixels to stay sharp: at a ratio of 2 the 100 wide tile needs 200
        // pixels a side.
        const QSize side = (tile.size() * devicePixelRatioF()).toSize();
        if (scaled_.isNull() || scaled_.size() != side) {
            scaled_ = QPixmap::fromImage(
                selectedImage_.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            scaled_.setDevicePixelRatio(devicePixelRatioF());
        }
        const QSizeF drawn = scaled_.deviceIndependentSize();
        painter.save();
        // The picture covers the tile and keeps its proportions, so it may stick out: at a ratio
        // of 1, 400 by 200 becomes 200 by 100, and the clip trims 50 from the left and the right.
        painter.setClipPath(clip);
        painter.drawPixmap(
            QPointF(tile.center().x() - drawn.width() / 2, tile.center().y() - drawn.height() / 2), scaled_);
        painter.restore();
    } else {
        const int symbolSide = 40;
        const QPixmap symbol = symbolPixmap("photo", symbolSide, tint, devicePixelRatioF());
        const QString hint = localized("launcher.settings.background.image_select");
        painter.setFont(kit::systemFont(fontSize_ - 2));
        const QFontMetricsF metrics(painter.font());
        // Serves to measure the hint, wrapped at 100 - 8 = 92. Symbol, gap and text are then
        // centred as one block: with text 30 high the total is 75, and the top is 60 - 37.5 =
        // 22.5.
        const QRectF hintRect(tile.left() + 4, 0, tile.width() - 8, metrics.height() * 2);
        const QRectF bounds = metrics.boundingRect(hintRect, Qt::AlignHCenter | Qt::TextWordWrap, hint);
        const qreal total = symbolSide + 5 + bounds.height();
        const qreal top = tile.center().y() - total / 2;
        painter.drawPixmap(QPointF(tile.center().x() - symbolSide / 2.0, top), symbol);
        painter.setPen(tint);
        painter.drawText(QRectF(hintRect.left(), top + symbolSide + 5, hintRect.width(), bounds.height()),
                         Qt::AlignHCenter | Qt::TextWordWrap, hint);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(pressed_ ? kit::accent(this) : kit::secondary(this, 0.6), 1));
    // The half pixel inset keeps the 1 wide outline within the tile.
    painter.drawPath(kit::roundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 10));
}

} // namespace vl
