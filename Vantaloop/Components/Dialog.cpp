/*
 * Lists installed applications in a chooser with a filter, and hands file choices to
 * kit::chooseFiles. The applications come from a provider held in one static slot, which is asked
 * again on each chooseApplication call. Answers travel through completion callbacks: the
 * application chooser calls its own from QDialog::finished, the file functions from the callback
 * they give to kit::chooseFiles. Cancelling the application chooser gives nullopt; an empty file
 * choice gives nullopt or an empty list.
 */
#include "Components/Dialog.h"

#include "Base/FileNameBytes.h"
#include "Base/Localization.h"
#include "Components/FileChooser.h"
#include "Components/WindowLevel.h"
#include "Platform/InstalledApps.h"
#include "Services/ThemeIcons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vl {

namespace {

Dialog::ApplicationProvider& provider() {
    static Dialog::ApplicationProvider installed;
    return installed;
}

// Every panel is a free-standing window deleted once it has answered.
void prepare(QDialog& dialog, int level) {
    // The dialogs are created with new and no parent, so this attribute is what frees them. Qt
    // defers the deletion, which leaves the dialog readable while its finished signal is handled.
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    dialog.setWindowModality(Qt::NonModal);
    WindowLevel::set(&dialog, level);
}

// A file: URL that keeps the bytes of a name that is not UTF-8.
QUrl fileUrlOf(const QString& path) {
    return QUrl::fromEncoded(filenames::fileUrl(path));
}

// With no parent window to keep it in front, the panel is raised and activated explicitly after it
// is shown.
void present(QDialog& dialog) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

// Chooses among the installed applications, with a filter field.
class ApplicationChooser final : public QDialog {
public:
    explicit ApplicationChooser(const std::vector<Dialog::InstalledApplication>& apps) {
        setWindowTitle(localized(QStringLiteral("quova.dialog.choose_application")));
        auto* layout = new QVBoxLayout(this);
        filter_ = new QLineEdit(this);
        filter_->setPlaceholderText(localized(QStringLiteral("quova.dialog.search")));
        filter_->setClearButtonEnabled(true);
        list_ = new QListWidget(this);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setIconSize(QSize(24, 24));
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(localized(QStringLiteral("quova.message.cancel")), QDialogButtonBox::RejectRole);
        choose_ = buttons->addButton(localized(QStringLiteral("quova.message.confirm")),
                                     QDialogButtonBox::AcceptRole);
        layout->addWidget(filter_);
        layout->addWidget(list_, 1);
        layout->addWidget(buttons);
        resize(420, 480);
        // Icons are requested in device pixels and tagged with the ratio when they arrive: at a
        // ratio of 2, a 48-pixel image is shown at 24.
        const qreal ratio = devicePixelRatioF();
        for (const auto& app : apps) {
            auto* item = new QListWidgetItem(app.name, list_);
            item->setData(Qt::UserRole, app.desktopFilePath);
            item->setToolTip(app.desktopFilePath);
            // Icons are looked up off the interface thread and arrive while the list shows.
            if (!app.iconName.isEmpty())
                themeicons::request(app.iconName, int(24 * ratio), this, [item, ratio](QImage image) {
                    // A null image leaves the row without an icon; the application can still be
                    // chosen.
                    if (image.isNull()) return;
                    image.setDevicePixelRatio(ratio);
                    item->setIcon(QIcon(QPixmap::fromImage(image)));
                });
        }
        if (list_->count() > 0) list_->setCurrentRow(0);
        connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) { applyFilter(text); });
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
        connect(list_, &QListWidget::currentItemChanged, this,
                [this] { choose_->setEnabled(chosen().has_value()); });
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // The first row was selected before the signals were connected, so the button's initial
        // state has to be set here. With an empty list it starts disabled.
        choose_->setEnabled(chosen().has_value());
    }

    // A hidden row does not count as chosen. The confirm button follows this result, and the
    // finished handler reads it again for the answer.
    std::optional<QUrl> chosen() const {
        const QListWidgetItem* item = list_->currentItem();
        if (!item || item->isHidden()) return std::nullopt;
        return QUrl::fromLocalFile(item->data(Qt::UserRole).toString());
    }

private:
    void applyFilter(const QString& text) {
        QListWidgetItem* firstShown = nullptr;
        for (int i = 0; i < list_->count(); ++i) {
            QListWidgetItem* item = list_->item(i);
            const bool shown = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive);
            // Rows are hidden and not removed, because icon callbacks that are still pending hold
            // pointers to these items.
            item->setHidden(!shown);
            if (shown && !firstShown) firstShown = item;
        }
        // Each edit of the filter moves the selection to the first match, even if the row selected
        // before still shows. Without a match this passes null, which clears the current row and
        // so disables the confirm button.
        list_->setCurrentItem(firstShown);
    }

    QLineEdit* filter_;
    QListWidget* list_;
    QPushButton* choose_;
};

} // namespace

void Dialog::setApplicationProvider(ApplicationProvider installed) {
    provider() = std::move(installed);
}

// The returned function shares ownership of apps, so it stays usable after the caller drops its
// pointer. The applications are read when the function is called, not here; a null pointer gives
// an empty list.
Dialog::ApplicationProvider Dialog::providerFor(std::shared_ptr<const InstalledApps> apps) {
    return [apps] {
        std::vector<InstalledApplication> list;
        if (!apps) return list;
        for (const InstalledApp& app : apps->applications()) {
            list.push_back({app.name, app.desktopPath, app.iconName});
        }
        // Case is ignored, so "editor" sorts before "Files". Names that compare equal come in no
        // particular order.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
        });
        return list;
    };
}

void Dialog::chooseApplication(const std::optional<QString>& directory, int level,
                               std::function<void(std::optional<QUrl>)> completion) {
    std::vector<InstalledApplication> apps = provider() ? provider()() : std::vector<InstalledApplication>{};
    if (directory) {
        // The closing slash keeps the folder /opt/apps from matching /opt/apps2/x.desktop. As this
        // is a prefix test, files in subfolders match as well.
        const QString folder = QDir(*directory).absolutePath() + QLatin1Char('/');
        std::vector<InstalledApplication> inFolder;
        for (const auto& app : apps)
            if (app.desktopFilePath.startsWith(folder)) inFolder.push_back(app);
        if (!inFolder.empty()) apps = std::move(inFolder);
    }
    auto* dialog = new ApplicationChooser(apps);
    prepare(*dialog, level);
    // finished is emitted for accepting and rejecting alike, so this one connection covers both
    // answers, and the result tells them apart.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, completion = std::move(completion)](int result) {
                         completion(result == QDialog::Accepted ? dialog->chosen() : std::nullopt);
                     });
    present(*dialog);
}

QStringList Dialog::nameFilters(const QStringList& allowedTypes) {
    QStringList patterns;
    const QMimeDatabase mimes;
    for (const QString& type : allowedTypes) {
        if (type.contains(QLatin1Char('/'))) {
            const QMimeType mime = mimes.mimeTypeForName(type);
            if (mime.isValid()) patterns << mime.globPatterns();
        } else if (!type.isEmpty()) {
            QString extension = type;
            if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
            patterns << QStringLiteral("*.") + extension;
        }
    }
    patterns.removeDuplicates();
    if (patterns.isEmpty()) return {};
    return {patterns.join(QLatin1Char(' '))};
}

void Dialog::chooseFile(const QStringList& allowedTypes, int level,
                        std::function<void(std::optional<QUrl>)> completion) {
    kit::FileChooserSetup setup;
    setup.nameFilters = nameFilters(allowedTypes);
    setup.level = level;
    // Only the first path is passed on, even if several arrive.
    kit::chooseFiles(setup, nullptr, [completion = std::move(completion)](const QStringList& chosen) {
        completion(chosen.isEmpty() ? std::nullopt : std::optional(fileUrlOf(chosen.first())));
    });
}

void Dialog::chooseFilesOrFolders(int level, std::function<void(QList<QUrl>)> completion) {
    kit::FileChooserSetup setup;
    setup.mode = kit::FileChooserMode::filesOrFolders;
    setup.level = level;
    kit::chooseFiles(setup, nullptr, [completion = std::move(completion)](const QStringList& chosen) {
        QList<QUrl> urls;
        for (const QString& path : chosen)
            urls << fileUrlOf(path);
        completion(urls);
    });
}

} // namespace vl
