#pragma once

#include "Launcher/Data/LinkData.h"
#include "Launcher/Panels/LauncherSheet.h"
#include "Services/ShareManager.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vl {

class DataManager;
class SwitchToggle;

// The sheet that adds a web link to a panel or edits one: title, address, the menu-bar and
// proxy switches, the icon (when editing) and suggestions from the shared-content document.
// Confirm checks the address, hands the link to the launcher model and closes the sheet once
// the store has committed it; the page's icon is fetched afterwards.
class WebDialog final : public LauncherSheet {
    Q_OBJECT
public:
    // Learns at the end whether the link was saved, and under which address.
    using Completion = std::function<void(bool saved, const QString& address)>;
    using ItemsFetcher = std::function<void(std::function<void(const WebItemsResult&)>)>;
    using ProxySheetOpener = std::function<void(QWidget* parent)>;
    using IconChooser =
        std::function<void(QWidget* parent, std::function<void(std::optional<QString> path)>)>;

    WebDialog(DataManager& model, qint64 panelId, std::optional<LinkData> editingLink, bool editMode = false,
              QWidget* parent = nullptr);
    ~WebDialog() override;

    void setOnComplete(Completion completion) { onComplete_ = std::move(completion); }

    // The browser's proxy sheet; the proxy button is disabled while none is installed.
    static void setProxySheetOpener(ProxySheetOpener opener);
    // Where suggestions come from (the shared-content document unless tests set another).
    static void setItemsFetcher(ItemsFetcher fetcher);
    // The icon file chooser (the kit's open panel unless tests set another).
    static void setIconChooser(IconChooser chooser);

    // Values the save works on, captured when confirm is pressed.
    struct Captured {
        QString title;
        QString address;
        std::optional<QByteArray> iconData;
        bool useProxy = false;
        bool showInMenuBar = false;
        qint64 panelId = 0;
        std::optional<LinkData> editingLink;
        Completion onComplete;
    };
    // The message of a refusal for an address another link already has, or nothing.
    static std::optional<QString> takenBy(const DataManager& model, const QString& address,
                                          const std::optional<LinkData>& editingLink);
    // The add or update; works on the captured values only. `settled` learns whether the store
    // took it, before the completion does.
    static void performSave(DataManager& model, Captured values,
                            std::function<void(bool stored)> settled = {});

    QLineEdit* titleField() const { return titleField_; }
    QLineEdit* urlField() const { return urlField_; }
    QToolButton* suggestionsButton() const { return suggestionsButton_; }
    SwitchToggle* menuBarSwitch() const { return menuBarSwitch_; }
    SwitchToggle* proxySwitch() const { return proxySwitch_; }
    QWidget* menuBarRow() const { return menuBarRow_; }
    QWidget* iconTile() const { return iconTile_; }
    QPushButton* proxyButton() const { return proxyButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* confirmButton() const { return confirmButton_; }
    const QList<WebItem>& webList() const { return webList_; }
    const std::optional<QByteArray>& iconData() const { return iconData_; }

    void setWebList(const QList<WebItem>& items);
    void chooseSuggestion(const WebItem& item);
    // The picked icon file, read on a worker: stored as PNG, or refused when it holds no
    // picture or is too large. `done` runs once it is taken or refused.
    void iconFileChosen(const QString& path, std::function<void()> done = {});
    void chooseIcon();
    void save();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshIcon();

    DataManager& model_;
    qint64 panelId_;
    std::optional<LinkData> editingLink_;
    bool editMode_;
    Completion onComplete_;
    std::optional<QByteArray> iconData_;
    QImage iconImage_; // iconData_ decoded (on a worker), for the icon tile
    QList<WebItem> webList_;
    bool fetchStarted_ = false;
    bool saving_ = false;

    QLineEdit* titleField_;
    QLineEdit* urlField_;
    QToolButton* suggestionsButton_;
    SwitchToggle* menuBarSwitch_;
    SwitchToggle* proxySwitch_;
    QWidget* menuBarRow_;
    QWidget* iconTile_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QPushButton* proxyButton_;
    QPushButton* cancelButton_;
    QPushButton* confirmButton_;
};

} // namespace vl
