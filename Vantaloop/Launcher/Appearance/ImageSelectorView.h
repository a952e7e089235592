#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QPushButton;

namespace vl {

// The background picture tile: empty, a click opens the file chooser; with a picture, the
// picture and a round remove button on its top-right corner. A picked file is checked and
// copied in; "LauncherImageChanged" follows only a save or removal that worked.
class ImageSelectorView final : public QWidget {
    Q_OBJECT
public:
    explicit ImageSelectorView(qreal fontSize, QWidget* parent = nullptr);

    bool hasImage() const { return !selectedImage_.isNull(); }
    bool isPressed() const { return pressed_; }
    // Why the last pick was refused; empty after a save that worked.
    const QString& message() const { return message_; }
    QPushButton* removeButton() const { return removeButton_; }
    QRectF tileRect() const;

    // The chooser's answer: nothing when it was cancelled. The file is checked and copied on a
    // worker; a pick while one is being saved or removed is ignored.
    void takePickedFile(const std::optional<QUrl>& file);
    // True while a worker saves or removes the picture.
    bool isSaving() const { return saving_; }
    // The stored picture is deleted on a worker; the tile empties when that worked.
    void removeImage();

    static constexpr int tileSize = 100;
    static constexpr int overhang = 10; // the remove button stands out of the tile by this much

    QSize sizeHint() const override { return {tileSize + overhang, tileSize + overhang}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void messageChanged(const QString& message);
    // The chooser was asked for (the press ended on the empty tile).
    void choosing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setMessage(const QString& message);
    void openChooser();
    void showImage(const QImage& image);

    qreal fontSize_;
    QImage selectedImage_;
    QPixmap scaled_; // the picture filling the tile, made once per picture and size
    bool pressed_ = false;
    bool saving_ = false;
    QString message_;
    QPushButton* removeButton_;
};

} // namespace vl
