#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vl {

class BlurredBackground;

// The common frame of the launcher's editing sheets: a fixed width, padding and spacing 20 over
// the under-window material, a title, and a button row. Return presses the confirm button while it
// is enabled (the kit's sheet keys); present() opens it window-modal on its parent, and a presented
// sheet deletes itself once closed.
class LauncherSheet : public QDialog {
    Q_OBJECT
public:
    LauncherSheet(const QString& title, int width, QWidget* parent);

    void present();
    QLabel* titleLabel() const { return titleLabel_; }

protected:
    QVBoxLayout* body() const { return body_; }
    // A label that shows outside text as it is.
    QLabel* plainLabel(const QString& text, qreal size, QFont::Weight weight = QFont::Normal);
    QPushButton* addButton(QHBoxLayout* row, const QString& text);
    struct ButtonRow {
        QPushButton* leading = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* confirm = nullptr;
    };
    // The sheets' button row: [leading, space, cancel, confirm] with a leading button,
    // [cancel, space, confirm] without one. Cancel closes the sheet.
    ButtonRow addButtonRow(const QString& leadingText, const QString& confirmText);
    // The bordered-prominent look of an enabled confirm button, the plain one otherwise: the
    // button Return presses.
    static void setProminent(QPushButton* button, bool prominent);

    void resizeEvent(QResizeEvent* event) override;

private:
    BlurredBackground* background_;
    QVBoxLayout* body_;
    QLabel* titleLabel_;
};

} // namespace vl
