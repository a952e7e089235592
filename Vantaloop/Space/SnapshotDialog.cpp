#include "Space/SnapshotDialog.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/Backgrounds.h"
#include "Components/FileChooser.h"
#include "Components/KitStyle.h"
#include "Components/ModeButtonLabel.h"
#include "Components/SettingsWindowHolder.h"
#include "Components/SheetKeys.h"
#include "Space/SpaceRestore.h"
#include "Space/SpaceWidgets.h"
#include "Space/WindowSnapshotRow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QThreadPool>

#include <algorithm>
#include <map>

namespace vl {

namespace {
using SpaceWidgets::fz;
using SpaceWidgets::plainLabel;

// The window list's height from five windows on, and the least it is given when the dialog has
// no more room (about one window's row).
constexpr int kListHeight = 140;
constexpr int kLeastListHeight = 34;

// The window list's scroll area needs no more than the least the dialog gives it (or the list's
// own height when shorter): Qt's own least counts a scroll bar's arrows, which a list that fits
// never shows.
class WindowListScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override {
        const int rows = widget() ? widget()->sizeHint().height() : 0;
        return {QScrollArea::minimumSizeHint().width(), std::min(rows, kLeastListHeight)};
    }
};

// The application's pool owns the worker: it is joined when the application ends, so a
// capture never outlives quit.
void runOnThread(std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
}
} // namespace

SnapshotDialog::SnapshotDialog(SnapshotDialogMode mode, std::optional<SpaceTable> editing, Values values,
                               Capture capture, Save onSave, QWidget* parent, Background background)
    : QDialog(parent), mode_(mode), editing_(std::move(editing)), values_(std::move(values)),
      capture_(std::move(capture)), onSave_(std::move(onSave)),
      background_(background ? std::move(background) : Background(runOnThread)) {
    setWindowTitle(
        localized(mode_ == SnapshotDialogMode::update ? "space.dialog.update" : "space.dialog.new"));
    setFixedWidth(450);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop =
        new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow, 1.0, this);
    // The material holds the form: it must pass clicks on to the fields and buttons, which a
    // backdrop's transparency for mouse events would keep from every child.
    backdrop->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    outer->addWidget(backdrop);
    body_ = new QVBoxLayout(backdrop);
    body_->setContentsMargins(20, 20, 20, 20);
    body_->setSpacing(15);
    loadingLabel_ = plainLabel(localized("space.loading"), fz + 2, backdrop, true, QFont::Medium);
    loadingLabel_->setAlignment(Qt::AlignCenter);
    loadingLabel_->setMinimumHeight(200);
    body_->addWidget(loadingLabel_);
}

SnapshotDialog::~SnapshotDialog() = default;

void SnapshotDialog::setVisible(bool visible) {
    // The dialog places itself, centred over its parent within the work area. Its window list
    // arrives a few milliseconds after it is shown and it grows then; a place left to the window
    // manager was lost when that happened while the manager was still mapping it, and the
    // dialog sat in the screen's corner with its title bar above the screen.
    if (visible && !isVisible() && !testAttribute(Qt::WA_Moved)) {
        adjustSize();
        placeOverOpener();
    }
    QDialog::setVisible(visible);
}

void SnapshotDialog::placeOverOpener() {
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = over ? over->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen) return;
    // Framed as the parent is, by the same window manager.
    const QMargins frame = isVisible() ? frameOf(this) : over ? frameOf(over) : QMargins();
    QRect framed = QRect(QPoint(0, 0), size()).marginsAdded(frame);
    framed.moveCenter(over ? over->frameGeometry().center() : screen->availableGeometry().center());
    framed = keptInside(framed, screen->availableGeometry());
    // The inside is placed, so the frame the manager adds moves nothing later.
    setGeometry(QRect(framed.topLeft() + QPoint(frame.left(), frame.top()), size()));
}

int SnapshotDialog::roomHeight() const {
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = over ? over->screen() : this->screen();
    if (!screen) return QWIDGETSIZE_MAX;
    const QMargins frame = isVisible() ? frameOf(this) : over ? frameOf(over) : QMargins();
    int room = screen->availableGeometry().height();
    if (insideOpener_ && over && over->isVisible()) room = std::min(room, over->frameGeometry().height());
    return room - frame.top() - frame.bottom();
}

void SnapshotDialog::fitToRoom() {
    if (!listScroll_ || !listScroll_->widget()) return;
    QWidget* list = listScroll_->widget();
    list->ensurePolished();
    if (list->layout()) list->layout()->activate();
    const int listWidth = width() - 2 * 20;
    const int whole = list->hasHeightForWidth() ? list->heightForWidth(listWidth) : list->sizeHint().height();
    // Five windows and more scroll in a list of about three; whatever the dialog then takes past
    // its room comes off the list too, down to one row.
    const int wanted = windows_.size() >= 5 ? std::min(whole, kListHeight) : whole;
    // The layouts between the list and the dialog measure again at once (each keeps its measure
    // until its own turn comes otherwise).
    const auto remeasure = [this] {
        for (QWidget* holder = listScroll_->parentWidget(); holder; holder = holder->parentWidget()) {
            if (holder->layout()) {
                holder->layout()->invalidate();
                holder->layout()->activate();
            }
            if (holder == this) break;
        }
    };
    listScroll_->setFixedHeight(wanted);
    remeasure();
    const int over = sizeHint().height() - roomHeight();
    if (over > 0) {
        listScroll_->setFixedHeight(std::max(std::min(wanted, kLeastListHeight), wanted - over));
        remeasure();
    }
    resize(width(), sizeHint().height());
    if (isVisible()) placeOverOpener();
}

void SnapshotDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!loadStarted_) loadWindows();
}

void SnapshotDialog::refreshConfirm() {
    if (!confirmButton_) return;
    // Drawn as the default only while Return can press it.
    confirmButton_->setEnabled(canConfirm());
    confirmButton_->setDefault(canConfirm());
}

bool SnapshotDialog::canConfirm() const {
    QString name = values_.name;
    while (!name.isEmpty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\t'))
        name.chop(1);
    return !isLoading_ && !name.isEmpty();
}

void SnapshotDialog::loadWindows() {
    loadStarted_ = true;
    if (mode_ == SnapshotDialogMode::update) {
        windows_ = editing_ ? editing_->windows : QList<WindowSnapshot>{};
        isLoading_ = false;
        rebuild();
        return;
    }
    const int generation = ++generation_;
    QPointer<SnapshotDialog> self(this);
    const SpaceScreen screen = values_.screen;
    background_([self, generation, screen, capture = capture_] {
        QList<WindowSnapshot> list = capture ? capture(screen) : QList<WindowSnapshot>{};
        MainQueue::async([self, generation, list] {
            if (!self || generation != self->generation_) return;
            self->windows_ = list;
            self->isLoading_ = false;
            self->rebuild();
        });
    });
}

void SnapshotDialog::selectScreen(SpaceScreen screen) {
    if (mode_ == SnapshotDialogMode::update) return;
    values_.screen = screen;
    for (int i = 0; i < screenButtons_.size(); ++i)
        screenButtons_[i]->setSelected(kAllSpaceScreens[size_t(i)] == screen);
    reloadWindows();
}

void SnapshotDialog::reloadWindows() {
    const int generation = ++generation_;
    spinnerTimer_ = Clock::shared().singleShot(spinnerDelay, [this] {
        isWindowListLoading_ = true;
        rebuildList();
    });
    // Paths follow their application through the new list.
    std::map<QString, QStringList> pathsByApp;
    for (const WindowSnapshot& window : windows_)
        if (!window.projectPaths.isEmpty() && !pathsByApp.count(window.bundleIdentifier))
            pathsByApp[window.bundleIdentifier] = window.projectPaths;
    QPointer<SnapshotDialog> self(this);
    const SpaceScreen screen = values_.screen;
    background_([self, generation, screen, pathsByApp, capture = capture_] {
        QList<WindowSnapshot> list = capture ? capture(screen) : QList<WindowSnapshot>{};
        for (WindowSnapshot& window : list)
            if (const auto found = pathsByApp.find(window.bundleIdentifier); found != pathsByApp.end())
                window.projectPaths = found->second;
        MainQueue::async([self, generation, list] {
            // An older reload that finishes late changes nothing.
            if (!self || generation != self->generation_) return;
            self->spinnerTimer_.reset();
            self->windows_ = list;
            self->isWindowListLoading_ = false;
            self->rebuildList();
        });
    });
}

void SnapshotDialog::setName(const QString& name) {
    values_.name = name;
    if (nameField_ && nameField_->text() != name) nameField_->setText(name);
    refreshConfirm();
}

void SnapshotDialog::selectFocus(SpaceFocusMode focus) {
    values_.focus = focus;
    for (int i = 0; i < focusButtons_.size(); ++i)
        focusButtons_[i]->setSelected(kAllSpaceFocusModes[size_t(i)] == focus);
}

void SnapshotDialog::addProjectPaths(const QStringList& paths, int windowIndex) {
    for (const QString& path : existingPaths(paths)) {
        if (windowIndex < 0 || windowIndex >= windows_.size()) return;
        QStringList& current = windows_[windowIndex].projectPaths;
        if (!current.contains(path)) current.append(path);
    }
    rebuildList();
}

void SnapshotDialog::removeProjectPath(int windowIndex, int pathIndex) {
    if (windowIndex < 0 || windowIndex >= windows_.size()) return;
    QStringList& paths = windows_[windowIndex].projectPaths;
    if (pathIndex < 0 || pathIndex >= paths.size()) return;
    paths.removeAt(pathIndex);
    rebuildList();
}

void SnapshotDialog::confirm() {
    if (!canConfirm()) return;
    if (onSave_) onSave_(values_, windows_);
    accept();
}

void SnapshotDialog::chooseProjectPaths(int windowIndex, bool folders) {
    QPointer<SnapshotDialog> self(this);
    kit::chooseFiles({folders ? kit::FileChooserMode::folder : kit::FileChooserMode::files}, this,
                     [self, windowIndex](const QStringList& chosen) {
                         if (self && !chosen.isEmpty()) self->addProjectPaths(chosen, windowIndex);
                     });
}

void SnapshotDialog::rebuild() {
    if (form_) return;
    loadingLabel_->hide();
    form_ = new QWidget(loadingLabel_->parentWidget());
    auto* form = new QVBoxLayout(form_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(15);
    auto* heading = plainLabel(windowTitle(), fz + 5, form_, false, QFont::DemiBold);
    heading->setAlignment(Qt::AlignCenter);
    form->addWidget(heading);

    nameField_ = new QLineEdit(values_.name, form_);
    nameField_->setPlaceholderText(localized("space.snapshot.name"));
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& text) { setName(text); });
    form->addWidget(nameField_);

    // The caption and its options on one row when they fit the dialog's width; otherwise the
    // options go on a row of their own under the caption, and one under the other if they
    // still do not fit (long translations), so no option is ever cut.
    const auto choiceRow = [&](const QString& caption, QList<ModeButtonLabel*>& buttons, auto options,
                               auto current, auto titleOf, auto select) {
        constexpr int spacing = 5;
        const int available = width() - 2 * 20;
        auto* label = plainLabel(caption, fz, form_);
        int optionsWidth = 0;
        for (const auto option : options) {
            auto* button =
                new ModeButtonLabel(titleOf(option), option == current, kit::accent(this), 13, form_);
            connect(button, &QAbstractButton::clicked, this, [select, option] { select(option); });
            buttons.append(button);
            optionsWidth += button->sizeHint().width() + (optionsWidth ? spacing : 0);
        }
        const bool oneRow = label->sizeHint().width() + 20 + optionsWidth <= available;
        auto* row = new QHBoxLayout;
        row->setSpacing(spacing);
        row->addWidget(label);
        row->addStretch();
        QBoxLayout* optionsLayout = row;
        if (!oneRow) {
            form->addLayout(row);
            optionsLayout = optionsWidth <= available ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                                      : static_cast<QBoxLayout*>(new QVBoxLayout);
            optionsLayout->setSpacing(spacing);
        }
        for (ModeButtonLabel* button : buttons)
            optionsLayout->addWidget(button, 0, Qt::AlignLeft);
        if (!oneRow) {
            if (auto* across = qobject_cast<QHBoxLayout*>(optionsLayout)) across->addStretch();
            form->addLayout(optionsLayout);
            return;
        }
        form->addLayout(row);
    };
    if (mode_ == SnapshotDialogMode::newSnapshot)
        choiceRow(
            localized("space.screen.title"), screenButtons_, kAllSpaceScreens, values_.screen,
            [](SpaceScreen s) { return vl::title(s); }, [this](SpaceScreen s) { selectScreen(s); });
    choiceRow(
        localized("vantaloop.struct.feature.focus.title"), focusButtons_, kAllSpaceFocusModes, values_.focus,
        [](SpaceFocusMode m) { return vl::title(m); }, [this](SpaceFocusMode m) { selectFocus(m); });

    form->addWidget(plainLabel(localized("space.window.list"), fz, form_, false, QFont::Medium));
    // The list scrolls once the dialog would grow past its opener or the work area.
    listScroll_ = new WindowListScroll(form_);
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setWidgetResizable(true);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listHolder = new QWidget;
    listLayout_ = new QVBoxLayout(listHolder);
    listLayout_->setContentsMargins(4, 2, 4, 2);
    listLayout_->setSpacing(0);
    listScroll_->setWidget(listHolder);
    // The material shows through, as it does behind the other rows.
    listHolder->setAutoFillBackground(false);
    listScroll_->viewport()->setAutoFillBackground(false);
    form->addWidget(listScroll_);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(localized("quova.message.cancel"), form_);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    confirmButton_ = new QPushButton(localized("quova.message.confirm"), form_);
    connect(confirmButton_, &QPushButton::clicked, this, &SnapshotDialog::confirm);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(confirmButton_);
    form->addLayout(buttons);
    body_->addWidget(form_);
    // Shown now, not a turn later as a layout shows what is added to it: the list's fit measures
    // the whole form, so the dialog takes its size in one step, and the name field can take the
    // keyboard at once.
    form_->show();
    refreshConfirm();
    rebuildList();
    kit::focusFirstField(this);
}

void SnapshotDialog::rebuildList() {
    if (!listLayout_) return;
    while (auto* item = listLayout_->takeAt(0)) {
        // Hidden now: until its deletion comes round it would still draw under the new rows.
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget* holder = listLayout_->parentWidget();
    // What the list shows is shown at once, not a turn later as a layout shows what it is given:
    // the fit measures it right after, and a list measured without it was squeezed to nothing.
    const auto add = [this](QWidget* widget) {
        listLayout_->addWidget(widget);
        widget->show();
    };
    if (isWindowListLoading_) {
        auto* label = plainLabel(localized("space.loading"), fz - 1, holder, true);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(60);
        add(label);
        fitToRoom();
        return;
    }
    if (windows_.isEmpty()) {
        auto* label = plainLabel(localized("space.window.empty"), fz - 1, holder, true);
        label->setContentsMargins(0, 8, 0, 8);
        add(label);
        fitToRoom();
        return;
    }
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (int i = 0; i < windows_.size(); ++i) {
        auto* row = new WindowSnapshotRow(windows_[i], fz, rows);
        connect(row, &WindowSnapshotRow::addFilesRequested, this,
                [this, i] { chooseProjectPaths(i, false); });
        connect(row, &WindowSnapshotRow::addFolderRequested, this,
                [this, i] { chooseProjectPaths(i, true); });
        connect(row, &WindowSnapshotRow::removePathRequested, this, [this, i](int path) {
            MainQueue::async(this, [this, i, path] { removeProjectPath(i, path); });
        });
        rowsLayout->addWidget(row);
        if (i + 1 < windows_.size()) rowsLayout->addWidget(new Line(rows));
    }
    rows->setParent(holder);
    add(rows);
    fitToRoom();
}

} // namespace vl
