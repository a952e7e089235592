#pragma once

#include "Browser/ProxySettings.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vl {

class ProxyPasswordStore;
class SegmentedTabBar;
class SettingsStore;

// The sheet that edits the one proxy of the web links: type, host and port, user name and
// password. Starts from the stored values; Save writes them (host and port trimmed, the
// password into the keyring) and closes; Escape and Cancel close without writing.
class ProxySettingsView final : public QDialog {
    Q_OBJECT
public:
    ProxySettingsView(SettingsStore& settings, ProxyPasswordStore& passwords, QWidget* parent = nullptr);

    bool isValid() const;
    void save();

    int proxyType() const;
    void setProxyType(int type);
    QLineEdit* hostField() const { return host_; }
    QLineEdit* portField() const { return port_; }
    QLineEdit* userField() const { return user_; }
    QLineEdit* passwordField() const { return password_; }
    QPushButton* saveButton() const { return saveButton_; }
    QString statusText() const;

signals:
    // The password store answered a save (closed or still open with a message).
    void saveFinished();
    void passwordLoaded();

private:
    void refresh();
    void showStatus(const QString& text);

    SettingsStore& settings_;
    ProxyPasswordStore& passwords_;
    SegmentedTabBar* type_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    bool saving_ = false;
    bool passwordKnown_ = false; // the stored password has been read
};

// Opens the proxy sheet over `parent` (the web-link dialog's "set proxy" button).
void showProxySettings(QWidget* parent);

} // namespace vl
