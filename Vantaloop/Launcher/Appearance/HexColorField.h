#pragma once

#include <QLineEdit>

namespace vl {

// The hexadecimal colour field. A click puts it in editing mode, in which colour choices made
// elsewhere are shown but not taken over into the text; Return submits the text, Escape and
// the loss of focus leave editing mode without submitting.
class HexColorField final : public QLineEdit {
    Q_OBJECT
public:
    explicit HexColorField(QWidget* parent = nullptr);

    bool isEditing() const { return editing_; }
    // Leaves editing mode (nothing when not editing); `editingEnded` follows.
    void endEditing();

signals:
    void editingStarted();
    // The text as typed, on Return; editing mode has ended by then.
    void submitted(const QString& text);
    // Left without submitting (Escape, focus loss, a colour chosen elsewhere).
    void editingEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool editing_ = false;
};

} // namespace vl
