/*
 * Builds the add-or-edit sheet for a web link and carries its values to the launcher model.
 * Showing the sheet starts one fetch of suggestions, and picking one fills both fields; every text
 * change passes through refresh(), which decides whether confirm is enabled. save() normalizes the
 * address, rejects one held by another link, then hands captured values to performSave(), whose
 * callback closes the sheet or unlocks it again. Callbacks that may arrive late hold a QPointer,
 * since the dialog can be destroyed first. The proxy opener, items fetcher and icon chooser are
 * static hooks shared by all dialogs.
 */
#include "Launcher/Panels/WebDialog.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/Dialog.h"
#include "Components/KitStyle.h"
#include "Components/SwitchToggle.h"
#include "Components/Symbol.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/EditingPrompts.h"
#include "Launcher/Panels/IconFileReader.h"
#include "Launcher/Panels/WebLinkAddress.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vl {

namespace {

constexpr int kIconSide = 60;

// Empty until setProxySheetOpener() is called, so callers test it before use. Returning a
// reference lets the setter replace the stored function in place.
WebDialog::ProxySheetOpener& proxyOpener() {
    static WebDialog::ProxySheetOpener opener;
    return opener;
}

WebDialog::ItemsFetcher& itemsFetcher() {
    static WebDialog::ItemsFetcher fetcher = [](std::function<void(const WebItemsResult&)> done) {
        ShareManager::fetchWebItems(std::move(done));
    };
    return fetcher;
}

WebDialog::IconChooser& iconChooser() {
    static WebDialog::IconChooser chooser = [](QWidget*, std::function<void(std::optional<QString>)> done) {
        Dialog::chooseFile(
            {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
             QStringLiteral("bmp"), QStringLiteral("svg"), QStringLiteral("ico"), QStringLiteral("webp")},
            101, [done](std::optional<QUrl> url) {
                // No selection and a URL that is not a local file both arrive as no path, which
                // chooseIcon() treats as nothing to do.
                done(url && url->isLocalFile() ? std::optional<QString>(url->toLocalFile()) : std::nullopt);
            });
    };
    return chooser;
}

void finish(const WebDialog::Completion& completion, bool saved, const QString& address) {
    if (completion) completion(saved, address);
}

} // namespace

// A dialog already open picks up the change to its proxy button at its next refresh().
void WebDialog::setProxySheetOpener(ProxySheetOpener opener) {
    proxyOpener() = std::move(opener);
}

void WebDialog::setItemsFetcher(ItemsFetcher fetcher) {
    itemsFetcher() = std::move(fetcher);
}

void WebDialog::setIconChooser(IconChooser chooser) {
    iconChooser() = std::move(chooser);
}

// The title is chosen from the editingLink parameter while the base is built, before the parameter
// is moved into editingLink_; the body must use the member.
WebDialog::WebDialog(DataManager& model, qint64 panelId, std::optional<LinkData> editingLink, bool editMode,
                     QWidget* parent)
    : LauncherSheet(localized(editingLink ? "launcher.dialog.setting.title" : "launcher.dialog.add.title"),
                    400, parent),
      model_(model), panelId_(panelId), editingLink_(std::move(editingLink)), editMode_(editMode) {
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setSpacing(10);
    bodyRow->setContentsMargins(10, 0, 10, 0);
    bodyRow->setAlignment(Qt::AlignTop);
    // When adding, iconTile_ and iconLabel_ stay null, and refreshIcon() returns early on that.
    if (editingLink_) {
        iconData_ = editingLink_->iconData;
        iconImage_ = editingLink_->icon; // decoded on a worker when the record was made
        iconTile_ = new QWidget(this);
        iconTile_->setFixedSize(kIconSide, kIconSide);
        iconTile_->setCursor(Qt::PointingHandCursor);
        // Without this attribute Qt sends the tile no HoverEnter or HoverLeave, and eventFilter()
        // could not repaint the pencil overlay.
        iconTile_->setAttribute(Qt::WA_Hover);
        iconTile_->installEventFilter(this);
        iconTile_->setToolTip(localized("launcher.add.web.choose_icon"));
        iconLabel_ = new QLabel(iconTile_);
        iconLabel_->setGeometry(0, 0, kIconSide, kIconSide);
        iconLabel_->setAlignment(Qt::AlignCenter);
        bodyRow->addWidget(iconTile_, 0, Qt::AlignTop);
    }
    auto* fields = new QVBoxLayout;
    fields->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    titleField_ = new QLineEdit(this);
    titleField_->setPlaceholderText(localized("launcher.add.web.dialog.title_placeholder"));
    titleRow->addWidget(titleField_, 1);
    suggestionsButton_ = new QToolButton(this);
    suggestionsButton_->setAutoRaise(true);
    suggestionsButton_->setPopupMode(QToolButton::InstantPopup);
    suggestionsButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    suggestionsButton_->setIcon(QIcon(
        symbolPixmap(QStringLiteral("chevron.down.circle"), 16, kit::primary(this), devicePixelRatioF())));
    suggestionsButton_->setMenu(new QMenu(suggestionsButton_));
    // Stays hidden until setWebList() brings at least one suggestion.
    suggestionsButton_->hide();
    titleRow->addWidget(suggestionsButton_);
    fields->addLayout(titleRow);
    urlField_ = new QLineEdit(this);
    urlField_->setPlaceholderText(localized("launcher.add.web.dialog.url_placeholder"));
    fields->addWidget(urlField_);

    // Stores the new switch through the reference to the member pointer and returns the row, so
    // that a caller can hide label and switch together.
    const auto switchRow = [&](const char* key, SwitchToggle*& toggle) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(plainLabel(localized(key), 13));
        layout->addStretch(1);
        toggle = new SwitchToggle(false, row);
        layout->addWidget(toggle);
        fields->addWidget(row);
        return row;
    };
    menuBarRow_ = switchRow("launcher.add.web.show_in_menubar", menuBarSwitch_);
    menuBarRow_->setVisible(!editMode_);
    switchRow("launcher.add.web.use_proxy", proxySwitch_);
    bodyRow->addLayout(fields, 1);
    body()->addLayout(bodyRow);

    const ButtonRow buttons =
        addButtonRow(localized("launcher.add.web.set_proxy"), localized("quova.message.confirm"));
    proxyButton_ = buttons.leading;
    cancelButton_ = buttons.cancel;
    confirmButton_ = buttons.confirm;

    if (editingLink_) {
        // An absent or empty title falls back to the link's name.
        titleField_->setText(editingLink_->title && !editingLink_->title->isEmpty() ? *editingLink_->title
                                                                                    : editingLink_->name);
        urlField_->setText(editingLink_->path);
        proxySwitch_->setChecked(editingLink_->useProxy);
        menuBarSwitch_->setChecked(editingLink_->showInMenuBar);
    }

    // Connected after the fields are filled, so the prefill triggers nothing; the explicit
    // refresh() below sets the first button state. It touches the confirm and proxy buttons, so
    // both must exist by then.
    connect(titleField_, &QLineEdit::textChanged, this, &WebDialog::refresh);
    connect(urlField_, &QLineEdit::textChanged, this, &WebDialog::refresh);
    connect(proxyButton_, &QPushButton::clicked, this, [this] {
        if (proxyOpener()) proxyOpener()(this);
    });
    connect(confirmButton_, &QPushButton::clicked, this, &WebDialog::save);
    refresh();
    refreshIcon();
}

WebDialog::~WebDialog() = default;

void WebDialog::showEvent(QShowEvent* event) {
    LauncherSheet::showEvent(event);
    model_.setDialogShowing(true);
    // Showing the same dialog again does not fetch a second time.
    if (fetchStarted_) return;
    fetchStarted_ = true;
    QPointer<WebDialog> self(this);
    if (itemsFetcher())
        itemsFetcher()([self](const WebItemsResult& result) {
            // A failed fetch is silent: the suggestions button just stays hidden.
            if (self && result.ok()) self->setWebList(result.items);
        });
}

void WebDialog::hideEvent(QHideEvent* event) {
    model_.setDialogShowing(false);
    LauncherSheet::hideEvent(event);
}

// Hover changes redraw the icon and still go on to the base class, while a mouse release opens the
// chooser and is consumed here.
bool WebDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == iconTile_) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            refreshIcon();
            break;
        case QEvent::MouseButtonRelease:
            chooseIcon();
            return true;
        default:
            break;
        }
    }
    return LauncherSheet::eventFilter(watched, event);
}

// Replaces both the list and the menu, so a later call leaves no old entries. Each action captures
// its own copy of the item, so a title such as "Q&A" reaches the field unescaped although its
// label holds "Q&&A".
void WebDialog::setWebList(const QList<WebItem>& items) {
    webList_ = items;
    QMenu* menu = suggestionsButton_->menu();
    menu->clear();
    for (const WebItem& item : webList_) {
        // Titles from the document are shown as plain text: "&" is not a mnemonic here.
        QString label = item.title;
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        menu->addAction(label, this, [this, item] { chooseSuggestion(item); });
    }
    suggestionsButton_->setVisible(!webList_.isEmpty());
}

void WebDialog::chooseSuggestion(const WebItem& item) {
    titleField_->setText(item.title);
    urlField_->setText(item.url);
}

void WebDialog::chooseIcon() {
    QPointer<WebDialog> self(this);
    iconChooser()(this, [self](std::optional<QString> path) {
        if (self && path) self->iconFileChosen(*path);
    });
}

void WebDialog::iconFileChosen(const QString& path, std::function<void()> done) {
    QPointer<WebDialog> self(this);
    // Reading and decoding run on a pool thread so that a large file does not stall the sheet. The
    // worker only carries self along; it is tested and used back on the main queue, where widgets
    // may be touched.
    QThreadPool::globalInstance()->start([self, path, done = std::move(done)] {
        auto icon = iconfile::readIconFile(path);
        MainQueue::async([self, icon = std::move(icon), done] {
            if (self) {
                if (icon) {
                    self->iconData_ = icon->png;
                    self->iconImage_ = icon->image;
                    self->refreshIcon();
                } else {
                    editingprompts::showError(localized("launcher.add.web.icon_not_image"));
                }
            }
            // Runs even when the dialog is gone, so a waiting caller is still told.
            if (done) done();
        });
    });
}

void WebDialog::refresh() {
    // Looks at the raw text, so a field of spaces counts as filled; save() trims and then returns
    // without doing anything.
    const bool filled = !titleField_->text().isEmpty() && !urlField_->text().isEmpty();
    confirmButton_->setEnabled(filled && !saving_);
    setProminent(confirmButton_, filled && !saving_);
    proxyButton_->setEnabled(static_cast<bool>(proxyOpener()));
}

void WebDialog::refreshIcon() {
    if (!iconLabel_) return;
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: at ratio 2 it holds 120 by
    // 120 pixels while the coordinates below still run from 0 to 60.
    QPixmap canvas(QSize(kIconSide, kIconSide) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& image = iconImage_;
    if (!image.isNull()) {
        // Fits the whole image into the square and centres it: 200 by 100 becomes 60 by 30, drawn
        // at x 0, y 15.
        const QSize fitted = image.size().scaled(kIconSide, kIconSide, Qt::KeepAspectRatio);
        const QRect target((kIconSide - fitted.width()) / 2, (kIconSide - fitted.height()) / 2,
                           fitted.width(), fitted.height());
        painter.drawImage(target, image);
    } else {
        painter.drawPixmap(10, 10,
                           symbolPixmap(QStringLiteral("globe"), 40, QColor(128, 128, 128, 128), ratio));
    }
    if (iconTile_->underMouse()) {
        kit::paintRoundedRect(painter, QRectF(0, 0, kIconSide, kIconSide), 12, QColor(0, 0, 0, 77));
        painter.drawPixmap(20, 20, symbolPixmap(QStringLiteral("pencil"), 20, Qt::white, ratio));
    }
    // The painter must let go of the pixmap before the label takes it.
    painter.end();
    iconLabel_->setPixmap(canvas);
}

// The link being edited is recognized by its exact stored path, so saving it under its own
// address, or with only the host's letter case changed, is not refused. The first other match
// supplies the name in the message.
std::optional<QString> WebDialog::takenBy(const DataManager& model, const QString& address,
                                          const std::optional<LinkData>& editingLink) {
    for (const LinkData& other : model.linkData()) {
        if (!weblinkaddress::sameAddress(other.path, address)) continue;
        if (editingLink && editingLink->path == other.path) continue;
        return localized("launcher.add.web.error.taken").arg(other.displayName());
    }
    return std::nullopt;
}

void WebDialog::save() {
    // Stops a second save while the store is still working on the first.
    if (saving_) return;
    const QString title = weblinkaddress::trimmed(titleField_->text());
    const QString typed = weblinkaddress::trimmed(urlField_->text());
    if (title.isEmpty() || typed.isEmpty()) return;
    const weblinkaddress::Result address = weblinkaddress::normalize(typed);
    if (!address.ok()) {
        // The field has the keyboard again, its text selected to be typed over.
        editingprompts::refuseWebAddress(localized(*address.error), [field = QPointer<QLineEdit>(urlField_)] {
            if (!field) return;
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        });
        return;
    }
    if (const auto taken = takenBy(model_, address.address, editingLink_)) {
        // Refused: nothing is stored or moved; the sheet stays open for another address.
        editingprompts::showError(*taken);
        // The completion hears of this refusal though the sheet stays open, so it can run again
        // after a later attempt. An address that fails normalize() returns earlier without calling
        // it.
        finish(onComplete_, false, address.address);
        return;
    }
    // Must be set before refresh(), which reads it to disable confirm. Cancel is locked
    // separately, and both are released only if the store refuses.
    saving_ = true;
    refresh();
    cancelButton_->setEnabled(false);
    Captured values{title, address.address, editingLink_ ? iconData_ : std::nullopt,
                    proxySwitch_->isChecked(),
                    // From a browser window the switch is hidden: the stored flag goes back unchanged.
                    editMode_ && editingLink_ ? editingLink_->showInMenuBar : menuBarSwitch_->isChecked(),
                    panelId_, editingLink_, onComplete_};
    // The sheet closes once the store has committed what it confirms (milliseconds); one the
    // store refused stays open, its notice shown.
    QPointer<WebDialog> self(this);
    // The save goes on without the dialog; only the closing or unlocking is skipped when it no
    // longer exists.
    performSave(model_, std::move(values), [self](bool stored) {
        if (!self) return;
        if (stored) {
            self->accept();
            return;
        }
        self->saving_ = false;
        self->cancelButton_->setEnabled(true);
        self->refresh();
    });
}

// Static and fed by value, so it needs no living dialog. The model must call the callback for
// either outcome to reach the sheet and the completion.
void WebDialog::performSave(DataManager& model, Captured values, std::function<void(bool stored)> settled) {
    // Copies the completion and address because values is still read below. settled runs first, so
    // a successful save has accepted the sheet before the completion hears of it.
    auto done = [completion = values.onComplete, address = values.address,
                 settled = std::move(settled)](bool stored) {
        if (settled) settled(stored);
        finish(completion, stored, address);
    };
    if (!values.editingLink) {
        model.addWebLink(values.address, values.title, values.panelId, values.useProxy, values.showInMenuBar,
                         std::nullopt, std::move(done));
        return;
    }
    model.updateWebLink(*values.editingLink, values.address, values.title, values.useProxy,
                        values.showInMenuBar, values.iconData, std::move(done));
}

} // namespace vl
