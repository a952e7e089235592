/*
 * Builds the update dialog's page from the state of UpdateManager. updateDialogContent() picks the
 * kind of page, and rebuild() replaces the whole body with a new one made by the matching view
 * method. Nothing is updated in place: buttons call the manager, its stateChanged signal leads
 * back to rebuild(), and even a progress step makes a new page. Widgets of a page therefore live
 * until the next state or language change, and nothing should hold on to them longer.
 */
#include "Updater/UpdateDialogView.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Components/CommonButton.h"
#include "Components/KitStyle.h"
#include "Components/SettingsWindowHolder.h"
#include "Components/Symbol.h"
#include "Components/TextTone.h"
#include "Services/LanguageManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {

// The colour goes into the label's own palette and stays fixed. Use the overload with a tone for
// text that has to follow the theme.
QLabel* textLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& color,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // manifest texts are shown as they are, never as markup
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The same in a tone of the palette, which follows theme changes.
QLabel* textLabel(const QString& text, qreal points, QFont::Weight weight, kit::TextTone tone,
                  QWidget* parent) {
    // The invalid colour is a placeholder that setTextTone() replaces right after.
    QLabel* label = textLabel(text, points, weight, QColor(), parent);
    kit::setTextTone(label, tone);
    return label;
}

// The parent must not be null: its device pixel ratio decides the pixmap's resolution. The ratio
// is read once, so a move to a screen with another ratio shows in the symbol after the next
// rebuild.
QLabel* symbolLabel(const QString& name, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolPixmap(name, 80, color, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A padded box on a faint dark fill with rounded corners.
class Box final : public QWidget {
public:
    explicit Box(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(15, 15, 15, 15);
        layout->setSpacing(10);
    }
    // The cast relies on the constructor having installed a QVBoxLayout, so a box must not be
    // given a layout of another kind.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Alpha 26 of 255 is black at about a tenth of full strength, so the window's own
        // background shows through.
        kit::paintRoundedRect(painter, QRectF(rect()), 5, QColor(0, 0, 0, 26));
    }
};

// Installs the layout on the widget. Margins are zero because the outer ones belong to the view's
// layout, and rebuild() sets those for each page.
QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The order of the tests decides. A running check hides the previous result, and an error hides
// any offer. A newer release wins over a version waiting for its restart, which is looked at last.
// Downloading and installing have no case of their own: the stored result still holds the offer,
// so the update page stays and shows them. The same goes for a failed download, where the state is
// `error` but the result has no error text.
UpdateDialogContent updateDialogContent(UpdateManager::State state,
                                        const std::optional<UpdateCheckResult>& result, bool restartPending) {
    if (state == UpdateManager::State::checking) return UpdateDialogContent::checking;
    if (!result) return UpdateDialogContent::none;
    if (result->error) return UpdateDialogContent::error;
    if (result->hasUpdate && result->updateData) return UpdateDialogContent::update;
    return restartPending ? UpdateDialogContent::restartPending : UpdateDialogContent::upToDate;
}

QString downloadProgressText(double progress) {
    // The small addition makes up for binary fractions: 0.29 * 100 gives 28.999999999999996, which
    // would be cut to 28 instead of 29. It is far too small to lift a real 99.9 to 100. Values
    // outside 0 to 1 are clamped first.
    const int percent = int(std::floor(std::clamp(progress, 0.0, 1.0) * 100.0 + 1e-9));
    return localized("vantaloop.update.dialog.download_progress") + QStringLiteral(": ") +
           QString::number(percent) + '%';
}

// The manager is kept by reference and must outlive the view. The width is fixed, so wrapped texts
// change the height alone, and rebuild() fits that to each page.
UpdateDialogView::UpdateDialogView(UpdateManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
    setFixedWidth(500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    connect(&manager_, &UpdateManager::stateChanged, this, &UpdateDialogView::rebuild);
    connect(&LanguageManager::shared(), &LanguageManager::currentLanguageChanged, this,
            &UpdateDialogView::rebuild);
    // The first page is built here, since the manager may already be in its state and send no
    // signal.
    rebuild();
}

void UpdateDialogView::rebuild() {
    // The old content may hold the button whose click led here: it goes later.
    if (body_) {
        // Hidden before it loses its parent, because a widget without one counts as a window of
        // its own. Detaching it at once also keeps a search by object name among the view's
        // children from finding the old title or button beside the new.
        body_->hide();
        layout()->removeWidget(body_);
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    // A non-empty executable path is the mark of an installed version that waits for a restart.
    content_ = updateDialogContent(manager_.state(), manager_.updateCheckResult(),
                                   !manager_.pendingRestart().executable.isEmpty());
    QWidget* body = nullptr;
    // The update page fills the dialog and keeps 20; the short, centred pages get 40 above and
    // below.
    int vertical = 20;
    switch (content_) {
    case UpdateDialogContent::checking:
        body = checkingView();
        vertical = 40;
        break;
    case UpdateDialogContent::error:
        // The result can be dereferenced here because updateDialogContent() returns `error` just
        // for a result that exists and holds an error.
        body = errorView(*manager_.updateCheckResult());
        vertical = 40;
        break;
    case UpdateDialogContent::upToDate:
        body = noUpdateView();
        vertical = 40;
        break;
    case UpdateDialogContent::restartPending:
        body = restartPendingView();
        vertical = 40;
        break;
    case UpdateDialogContent::update:
        // Both dereferences rest on the same rule: `update` is returned when there is a result and
        // it carries a manifest.
        body = updateAvailableView(*manager_.updateCheckResult()->updateData);
        break;
    case UpdateDialogContent::none:
        // An empty body keeps the steps below the same for every case.
        body = new QWidget(this);
        break;
    }
    layout()->setContentsMargins(20, vertical, 20, vertical);
    layout()->addWidget(body);
    // A child added to a shown view would only show on a later turn, so the view would be
    // measured and drawn without it in between.
    body->show();
    body_ = body;
    // Layouts are normally recalculated on a later event. Doing it now lets adjustSize() measure
    // the new body rather than the old one.
    layout()->activate();
    adjustSize();
    // When the view sits inside another window, that window has to follow the new height. A view
    // that is itself the window was resized by adjustSize() already.
    if (window() != this) fitToPage(window(), window()->screen());
}

QWidget* UpdateDialogView::checkingView() {
    auto* view = new QWidget(this);
    auto* layout = column(view, 20);
    auto* busy = new QProgressBar(view);
    // Equal ends of the range turn the bar into Qt's busy indicator, since a check has no
    // measurable progress.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    layout->addWidget(textLabel(localized("vantaloop.update.dialog.checking"), 13, QFont::Medium,
                                kit::TextTone::secondary, view),
                      0, Qt::AlignHCenter);
    return view;
}

// Serves failed checks and rolled back updates; the flags of the result choose the title and
// whether a retry is offered. A failed download does not come here but is shown on the update
// page.
QWidget* UpdateDialogView::errorView(const UpdateCheckResult& result) {
    auto* view = new QWidget(this);
    auto* layout = column(view, 20);
    layout->addWidget(symbolLabel("exclamationmark.triangle", QColor(0xff, 0x95, 0x00), view));
    // A build that cannot check at all says so once; there is nothing to try again. A new
    // version that did not start is a failed update, not a failed check.
    const char* titleKey = !result.canRetry      ? "vantaloop.update.dialog.unavailable.title"
                           : result.updateFailed ? "vantaloop.update.dialog.update_failed.title"
                                                 : "vantaloop.update.dialog.error.title";
    auto* title = textLabel(localized(titleKey), 16, QFont::DemiBold, kit::TextTone::primary, view);
    title->setObjectName("title");
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* message =
        textLabel(result.error.value_or(QString()), 12, QFont::Medium, kit::TextTone::secondary, view);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    // The page ends at the message here: without a retry, no button is made.
    if (!result.canRetry) return view;
    auto* retry = new CommonButton(localized("vantaloop.update.dialog.retry"), ButtonStyle::primary,
                                   ButtonSize::normal, view);
    retry->setObjectName("retryButton");
    // Passes false because the dialog is already open. The call sets the state to `checking`,
    // which rebuilds the page while this click is still being handled; that is why rebuild()
    // defers the deletion of the old body.
    connect(retry, &QAbstractButton::clicked, this, [this] { manager_.checkForUpdates(false); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    return view;
}

// Shown for a skipped release as well, because UpdateManager stores the same empty result for it.
// The version printed is that of the running program.
QWidget* UpdateDialogView::noUpdateView() {
    auto* view = new QWidget(this);
    auto* layout = column(view, 20);
    layout->addWidget(symbolLabel("checkmark.circle", QColor(0x34, 0xc7, 0x59), view));
    layout->addWidget(textLabel(localized("vantaloop.update.dialog.no_update.title"), 16, QFont::DemiBold,
                                kit::TextTone::primary, view),
                      0, Qt::AlignHCenter);
    layout->addWidget(textLabel(localized("vantaloop.update.dialog.current_version") + QStringLiteral(": ") +
                                    manager_.appVersion(),
                                12, QFont::Medium, kit::TextTone::secondary, view),
                      0, Qt::AlignHCenter);
    return view;
}

// Two versions appear here: the title names the installed one that waits, the message the one
// still running.
QWidget* UpdateDialogView::restartPendingView() {
    auto* view = new QWidget(this);
    auto* layout = column(view, 20);
    layout->addWidget(symbolLabel("checkmark.circle", QColor(0x34, 0xc7, 0x59), view));
    auto* title = textLabel(
        localized("vantaloop.update.dialog.restart_pending.title").arg(manager_.pendingRestart().version), 16,
        QFont::DemiBold, kit::TextTone::primary, view);
    title->setObjectName("title");
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* message =
        textLabel(localized("vantaloop.update.dialog.restart_pending.message").arg(manager_.appVersion()), 12,
                  QFont::Medium, kit::TextTone::secondary, view);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    auto* restart = new CommonButton(localized("vantaloop.update.install.complete.restart_now"),
                                     ButtonStyle::primary, ButtonSize::normal, view);
    restart->setObjectName("restartButton");
    // The path is read from the manager at the click, not stored when the page is built. A second
    // click during a handover does nothing, because restartNow() ignores it.
    connect(restart, &QAbstractButton::clicked, this,
            [this] { manager_.restartNow(manager_.pendingRestart().executable); });
    layout->addWidget(restart, 0, Qt::AlignHCenter);
    return view;
}

// One page for the whole course of an update: the offer, the download, the installation and a
// failure of either. The upper part stays the same, while the state read further down sets the
// buttons and what stands below them.
QWidget* UpdateDialogView::updateAvailableView(const update::UpdateManifest& manifest) {
    auto* view = new QWidget(this);
    auto* layout = column(view, 20);
    layout->setContentsMargins(5, 0, 5, 0);
    const QString appName = AppIdentity::appName();

    auto* current = new QWidget(view);
    auto* currentColumn = column(current, 10);
    currentColumn->addWidget(textLabel(localized("vantaloop.update.dialog.current_version"), 13,
                                       QFont::Medium, QColor(0x0a, 0x84, 0xff), current));
    auto* currentBox = new Box(current);
    currentBox->column()->addWidget(textLabel(appName + ' ' + manager_.appVersion(), 13, QFont::Medium,
                                              kit::TextTone::primary, currentBox));
    currentColumn->addWidget(currentBox);
    layout->addWidget(current);

    auto* next = new QWidget(view);
    auto* nextColumn = column(next, 10);
    nextColumn->addWidget(textLabel(localized("vantaloop.update.dialog.new_version"), 13, QFont::Medium,
                                    QColor(0x30, 0xb0, 0x50), next));
    auto* nextBox = new Box(next);
    nextBox->column()->addWidget(
        textLabel(appName + ' ' + manifest.version, 13, QFont::Medium, kit::TextTone::primary, nextBox));
    nextBox->column()->addWidget(
        textLabel(localized("vantaloop.update.dialog.release_date") + QStringLiteral(": ") + manifest.date,
                  11, QFont::Medium, kit::TextTone::secondary, nextBox));
    // Notes that come out empty for the interface language leave out the heading and the scroll
    // area too.
    const QString notes = LanguageManager::shared().pickLocalizedText(manifest.notes);
    if (!notes.isEmpty()) {
        nextBox->column()->addWidget(textLabel(localized("vantaloop.update.dialog.update_content") + ':', 11,
                                               QFont::Medium, kit::TextTone::secondary, nextBox));
        auto* scroll = new QScrollArea(nextBox);
        scroll->setFrameShape(QFrame::NoFrame);
        // The label takes the width of the viewport, which makes its text wrap; long notes then
        // scroll vertically within the height limit below.
        scroll->setWidgetResizable(true);
        // A bar that is always there keeps the text width the same for short and long notes.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setMaximumHeight(140);
        auto* notesLabel = textLabel(notes, 12, QFont::Medium, kit::TextTone::primary, scroll);
        notesLabel->setWordWrap(true);
        notesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        notesLabel->setObjectName("releaseNotes");
        scroll->setWidget(notesLabel);
        // setWidget() switches on the label's background fill, so both fills are turned off after
        // it. Done earlier, the label would cover the box's tint again.
        scroll->viewport()->setAutoFillBackground(false);
        notesLabel->setAutoFillBackground(false);
        nextBox->column()->addWidget(scroll);
    }
    nextColumn->addWidget(nextBox);
    layout->addWidget(next);

    const UpdateManager::State state = manager_.state();
    // Both buttons are disabled during these two states; downloadUpdate() refuses a second start
    // as well.
    const bool busy = state == UpdateManager::State::downloading || state == UpdateManager::State::installing;
    auto* buttons = new QHBoxLayout;
    auto* skip = new CommonButton(localized("vantaloop.update.dialog.skip_version"), ButtonStyle::secondary,
                                  ButtonSize::normal, view);
    skip->setObjectName("skipButton");
    skip->setEnabled(!busy);
    // The version is copied into the handler, as the manifest is a reference that need not last
    // until the click.
    connect(skip, &QAbstractButton::clicked, this, [this, version = manifest.version] {
        manager_.setSkipVersion(version);
        // setSkipVersion() sends no stateChanged, so the page does not react by itself. The close
        // waits until the click has been handled, and it is dropped if the window is destroyed
        // before.
        QTimer::singleShot(0, window(), &QWidget::close);
    });
    auto* install = new CommonButton(localized(state == UpdateManager::State::downloading
                                                   ? "vantaloop.update.dialog.downloading"
                                                   : "vantaloop.update.dialog.install_update"),
                                     ButtonStyle::primary, ButtonSize::normal, view);
    install->setObjectName("installButton");
    install->setEnabled(!busy);
    // The handler keeps its own copy of the manifest. It stays valid through downloadUpdate(),
    // although the first state change there already replaces this page, because the button is
    // deleted later.
    connect(install, &QAbstractButton::clicked, this,
            [this, manifest] { manager_.downloadUpdate(manifest); });
    buttons->addWidget(skip);
    buttons->addStretch(1);
    buttons->addWidget(install);
    layout->addLayout(buttons);

    if (state == UpdateManager::State::downloading) {
        auto* bar = new QProgressBar(view);
        // Thousandths move more smoothly than whole percent: a progress of 0.4567 sets the bar to
        // 456 while the text says 45.
        bar->setRange(0, 1000);
        bar->setValue(int(manager_.progress() * 1000));
        bar->setTextVisible(false);
        layout->addWidget(bar);
        layout->addWidget(textLabel(downloadProgressText(manager_.progress()), 12, QFont::Medium,
                                    kit::TextTone::secondary, view),
                          0, Qt::AlignHCenter);
    } else if (state == UpdateManager::State::installing) {
        // Installation reports no progress, so a short busy bar stands beside the text, centred by
        // the stretches on both sides.
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* busyBar = new QProgressBar(view);
        busyBar->setRange(0, 0);
        busyBar->setTextVisible(false);
        busyBar->setFixedWidth(60);
        row->addStretch(1);
        row->addWidget(busyBar);
        row->addWidget(textLabel(localized("vantaloop.update.dialog.installing"), 12, QFont::Medium,
                                 kit::TextTone::accent, view));
        row->addStretch(1);
        layout->addLayout(row);
    } else if (state == UpdateManager::State::error) {
        // A failed download, verification or installation is said, never hidden.
        auto* failure = textLabel(manager_.errorText(), 12, QFont::Medium, QColor(0xff, 0x3b, 0x30), view);
        failure->setObjectName("failureText");
        failure->setWordWrap(true);
        layout->addWidget(failure);
    }
    return view;
}

} // namespace vl
