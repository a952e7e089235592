#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;

namespace vl {

// How a settings row sets its symbol and texts. The app settings pages and the onboarding
// rows share the row and differ only here.
struct SettingRowStyle {
    qreal fz = 13;        // base font size
    qreal symbolStep = 1; // symbol size = fz + step
    qreal titleStep = 0;  // title size = fz + step
    QFont::Weight titleWeight = QFont::Medium;
    qreal subtitleStep = -2; // subtitle size = fz + step
    int spacing = 10;        // between symbol, texts and control
    int textSpacing = 5;     // between title and subtitle
    QMargins padding{10, 10, 15, 10};
    bool accentSymbol = false; // symbol in the accent colour while enabled, else secondary

    static SettingRowStyle appSettings() { return {}; }
    static SettingRowStyle onboarding() {
        return {12, 16, 2, QFont::DemiBold, 0, 15, 3, QMargins(16, 16, 16, 16), true};
    }
};

// One row of a settings card: a symbol, a title with an optional subtitle, and a control at
// its end. Texts are shown as plain text.
class SettingRow final : public QWidget {
    Q_OBJECT
public:
    SettingRow(QString symbol, const QString& title, const QString& subtitle, QWidget* trailing,
               SettingRowStyle style = SettingRowStyle::appSettings(), QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    // The symbol's colour when the row is not "enabled" (onboarding rows only).
    void setSymbolEnabled(bool enabled, const QColor& disabledColor = {});
    QString subtitle() const;
    bool isSymbolEnabled() const { return symbolEnabled_; }
    QWidget* trailing() const { return trailing_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSymbol();

    QString symbol_;
    SettingRowStyle style_;
    QLabel* symbolLabel_;
    QLabel* subtitleLabel_;
    QWidget* trailing_;
    bool symbolEnabled_ = true;
    QColor disabledColor_;
};

// A card around settings rows: a faint fill, a thin border and rounded corners.
class AppSettingsCard final : public QFrame {
    Q_OBJECT
public:
    explicit AppSettingsCard(QWidget* parent = nullptr);
    // Adds a row, with a divider line before every row but the first.
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vl
