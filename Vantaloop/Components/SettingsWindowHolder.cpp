#include "Components/SettingsWindowHolder.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace vl {

namespace {
// Tells its holder when the user closes it; deleted on close.
class HolderWindow final : public QWidget {
public:
    explicit HolderWindow(std::function<void()> onClose) : onClose_(std::move(onClose)) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (onClose_) onClose_();
        event->accept();
    }

private:
    std::function<void()> onClose_;
};
} // namespace

SettingsWindowHolder::SettingsWindowHolder(QString source, QString titleKey, PageFactory page)
    : source_(std::move(source)), titleKey_(std::move(titleKey)), page_(std::move(page)) {}

SettingsWindowHolder::~SettingsWindowHolder() {
    // Holders are process-wide; past the application's end their windows are left alone.
    if (window_ && QCoreApplication::instance()) delete window_.data();
}

void SettingsWindowHolder::show() {
    NotificationCenter::shared().post(
        "FunctionExecuted", {{"source", source_.isEmpty() ? localized(titleKey_) + "Setting" : source_}});
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    auto* window = new HolderWindow([this] {
        windowWillClose();
        window_.clear();
    });
    window->setWindowTitle(localized(titleKey_) + " - " + QApplication::applicationName());
    auto* layout = new QVBoxLayout(window);
    if (page_) layout->addWidget(page_(window));
    window->resize(480, 320);
    window_ = window;
    prepareWindow(window);
    presentCenteredUnderPointer(window);
}

void presentCenteredUnderPointer(QWidget* window) {
    if (auto* screen = QGuiApplication::screenAt(QCursor::pos()))
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
}

void SettingsWindowHolder::close() {
    if (window_) window_->close();
}

QWidget* makeEnableSwitchPage(QWidget* parent, const QString& titleKey, const QString& enableKey,
                              bool enabledWhenAbsent, const QString& notification) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(localized(titleKey), page);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    auto* enable = new QCheckBox(localized("vantaloop.settings.feature.enabled"), page);
    enable->setChecked(SettingsStore::shared().boolOr(enableKey, enabledWhenAbsent));
    QObject::connect(enable, &QCheckBox::toggled, page, [enableKey, notification](bool on) {
        SettingsStore::shared().setValue(enableKey, on);
        NotificationCenter::shared().post(notification);
    });
    layout->addWidget(title);
    layout->addWidget(enable);
    layout->addStretch();
    return page;
}

} // namespace vl
