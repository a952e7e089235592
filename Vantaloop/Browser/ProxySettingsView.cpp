/*
 * Builds the sheet that edits the proxy: type, host, port and user come straight from the
 * settings, while the password is asked of the password store and arrives later through a
 * callback. Edits to host or port pass through refresh, which decides whether the save button is
 * enabled. save writes the settings first and the password second; the sheet closes by itself once
 * the password is stored or is left alone, and otherwise stays open with a status text.
 */
#include "Browser/ProxySettingsView.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Browser/ProxyPasswordStore.h"
#include "Components/SegmentedControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl {

ProxySettingsView::ProxySettingsView(SettingsStore& settings, ProxyPasswordStore& passwords, QWidget* parent)
    : QDialog(parent), settings_(settings), passwords_(passwords) {
    setWindowTitle(localized("launcher.proxy.title"));
    setFixedWidth(400);
    const ProxySettings stored = ProxySettings::read(settings_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    type_ = new SegmentedTabBar(
        {{QStringLiteral("0"), QStringLiteral("SOCKS5")}, {QStringLiteral("1"), QStringLiteral("HTTP")}},
        stored.type == ProxySettings::Type::socks5 ? QStringLiteral("0") : QStringLiteral("1"), 12, this);
    // The clicked id becomes the selection, which proxyType reads back as a number: "1" gives 1,
    // HTTP.
    connect(type_, &SegmentedTabBar::tabClicked, this,
            [this](const QString& id) { type_->setSelectedTab(id); });
    column->addWidget(type_);

    auto* endpoint = new QHBoxLayout;
    endpoint->setSpacing(10);
    host_ = new QLineEdit(stored.host, this);
    host_->setPlaceholderText(localized("launcher.proxy.host"));
    port_ = new QLineEdit(stored.port, this);
    port_->setPlaceholderText(localized("launcher.proxy.port"));
    port_->setFixedWidth(80);
    endpoint->addWidget(host_, 1);
    endpoint->addWidget(port_);
    column->addLayout(endpoint);

    // Both proxy types may ask for a user name and password.
    auto* credentials = new QVBoxLayout;
    credentials->setSpacing(10);
    user_ = new QLineEdit(stored.user, this);
    user_->setPlaceholderText(localized("launcher.proxy.username_optional"));
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(localized("launcher.proxy.password_optional"));
    credentials->addWidget(user_);
    credentials->addWidget(password_);
    column->addLayout(credentials);

    status_ = new QLabel(this);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->hide();
    column->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(localized("quova.message.cancel"), this);
    saveButton_ = new QPushButton(localized("quova.message.save"), this);
    saveButton_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        // save does not test the fields itself, so the click has to.
        if (isValid()) save();
    });
    connect(host_, &QLineEdit::textChanged, this, &ProxySettingsView::refresh);
    connect(port_, &QLineEdit::textChanged, this, &ProxySettingsView::refresh);
    // The fields were filled before textChanged was connected, so the button's first state is set
    // here.
    refresh();

    // The keyring may answer after the sheet has been closed and deleted; the guarded pointer is
    // null by then and the answer is dropped.
    QPointer<ProxySettingsView> self(this);
    passwords_.read([self](const ProxyPasswordStore::Result& result) {
        if (!self) return;
        // Text typed while the keyring was being asked wins over the stored password.
        if (self->password_->text().isEmpty()) self->password_->setText(result.password);
        // Until now an empty field says nothing about the stored password.
        self->passwordKnown_ = result.status != ProxyPasswordStore::Status::failed;
        // Tested first because it comes together with a failed or noKeyring status, whose own
        // message would hide that the password is still in the settings.
        if (result.keptInSettings)
            self->showStatus(localized("launcher.proxy.keyring_move_failed"));
        else if (result.status == ProxyPasswordStore::Status::failed)
            self->showStatus(localized("launcher.proxy.keyring_read_failed"));
        else if (result.status == ProxyPasswordStore::Status::noKeyring)
            self->showStatus(localized("launcher.proxy.keyring_missing"));
        emit self->passwordLoaded();
    });
}

int ProxySettingsView::proxyType() const {
    return type_->selectedTab().toInt();
}

void ProxySettingsView::setProxyType(int type) {
    // Any type but 0 selects HTTP, as in ProxySettings::read: 5 becomes "1".
    type_->setSelectedTab(QString::number(type == 0 ? 0 : 1));
}

bool ProxySettingsView::isValid() const {
    return ProxySettings::isValid(host_->text(), port_->text());
}

QString ProxySettingsView::statusText() const {
    // isHidden looks at the label's own state; isVisible would also be false while the sheet
    // itself is not shown.
    return status_->isHidden() ? QString() : status_->text();
}

void ProxySettingsView::refresh() {
    // Typing during a save runs this too, so without saving_ an edit would enable the button again
    // before the keyring has answered.
    saveButton_->setEnabled(isValid() && !saving_);
}

void ProxySettingsView::showStatus(const QString& text) {
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

void ProxySettingsView::save() {
    if (saving_) return;
    ProxySettings settings;
    settings.type = proxyType() == 0 ? ProxySettings::Type::socks5 : ProxySettings::Type::http;
    settings.host = host_->text();
    settings.port = port_->text();
    settings.user = user_->text();
    // Type, host, port and user are stored before the keyring is asked, so they stay saved even
    // when the password cannot be.
    settings.write(settings_);
    settings_.sync();
    // An empty field while the stored password is unknown (its read is pending or failed)
    // leaves the stored password alone.
    if (password_->text().isEmpty() && !passwordKnown_) {
        emit saveFinished();
        accept();
        return;
    }
    saving_ = true;
    refresh();
    QPointer<ProxySettingsView> self(this);
    // An empty field gets here only after a read that did not fail; the empty text then replaces
    // the stored password.
    passwords_.write(password_->text(), [self](const ProxyPasswordStore::Result& result) {
        if (!self) return;
        self->saving_ = false;
        self->refresh();
        switch (result.status) {
        case ProxyPasswordStore::Status::ok:
        case ProxyPasswordStore::Status::notFound:
            emit self->saveFinished();
            self->accept();
            return;
        case ProxyPasswordStore::Status::noKeyring:
            // Kept for this run only; the sheet says so and stays until the user closes it.
            self->showStatus(localized("launcher.proxy.keyring_missing"));
            break;
        case ProxyPasswordStore::Status::failed:
            self->showStatus(localized("launcher.proxy.keyring_save_failed"));
            break;
        }
        // Reached with the sheet still open: saving_ is already cleared, so the user can try again
        // or cancel.
        emit self->saveFinished();
    });
}

void showProxySettings(QWidget* parent) {
    auto* sheet = new ProxySettingsView(SettingsStore::shared(), ProxyPasswordStore::shared(), parent);
    // Closing deletes the sheet, which is why the password callbacks hold a QPointer instead of
    // this.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks only the parent's windows, so a sheet without a parent blocks the
    // whole application instead.
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->show();
}

} // namespace vl
