#pragma once
// Drives Qt's own file dialog on the test desktop as a person does: xdotool, run as its own
// program, moves the pointer, clicks, double clicks and types; nothing is called on the dialog.
#include "support/Wait.h"
#include "support/Xdotool.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace vl::test {

// The shown, exposed and active file dialog, once there is one.
inline QFileDialog* openFileChooser(int timeoutMs = 10000) {
    QFileDialog* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible() && d->windowHandle() &&
                                                             d->windowHandle()->isExposed() &&
                                                             d->isActiveWindow())
                    found = d;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// The dialog's list of the folder it shows: the list or the detail view, whichever shows.
inline QAbstractItemView* fileList(QFileDialog* dialog) {
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* details = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    return details && details->isVisible() ? details : list;
}

// The row that reads `shown` in the folder the dialog shows, once the dialog has read it.
inline QModelIndex rowNamed(QFileDialog* dialog, const QString& shown) {
    QAbstractItemView* list = fileList(dialog);
    QModelIndex found;
    waitUntil([&] {
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, list->rootIndex());
            if (index.data(Qt::DisplayRole).toString() == shown) found = index;
        }
        return found.isValid();
    });
    return found;
}

inline bool clickRow(QFileDialog* dialog, const QString& shown, int times = 1) {
    // Kept through the model sorting or reading the folder again.
    const QPersistentModelIndex index = rowNamed(dialog, shown);
    if (!index.isValid()) return false;
    QAbstractItemView* list = fileList(dialog);
    list->scrollTo(index);
    // Laid out: the view places rows a moment after the model has them.
    const bool placed = waitUntil([&] {
        const QRect row = list->visualRect(index);
        return row.isValid() && list->viewport()->rect().contains(row.center());
    });
    // A double click may close the dialog and so delete it.
    const QPointer<QFileDialog> open(dialog);
    return placed && clickAt(onScreen(list->viewport(), list->visualRect(index)), times) && waitUntil([&] {
               return !open || !open->isVisible() || list->selectionModel()->isSelected(index);
           });
}

// The dialog's button of that role (Open, Save or Choose; Cancel).
inline QPushButton* chooserButton(QFileDialog* dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
}

inline bool clickButton(QFileDialog* dialog, QDialogButtonBox::StandardButton which) {
    QPushButton* button = chooserButton(dialog, which);
    if (!button || !waitUntil([&] { return button->isEnabled(); })) return false;
    return clickAt(onScreen(button, button->rect()));
}

// A path typed into the name field, then Return unless told otherwise.
inline bool typePath(QFileDialog* dialog, const QString& path, bool thenReturn = true) {
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field || !clickAt(onScreen(field, field->rect()))) return false;
    if (!waitUntil([&] { return field->hasFocus(); })) return false;
    return xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}) &&
           xdotool({"type", "--delay", "10", path}) &&
           waitUntil([&] { return field->text() == path; }, 3000) &&
           (!thenReturn || xdotool({"key", "Return"}));
}

// How a case picks in the open dialog: true when its clicks and keys were sent.
using ChooserPick = std::function<bool(QFileDialog*)>;

inline ChooserPick typedPath(const QString& path) {
    return [path](QFileDialog* dialog) { return typePath(dialog, path); };
}

inline ChooserPick cancelled() {
    return [](QFileDialog* dialog) { return clickButton(dialog, QDialogButtonBox::Cancel); };
}

// A click on the caller's own button opens Qt's dialog, `pick` picks in it, and the dialog goes.
// Its answer is then on its way to the caller.
inline ::testing::AssertionResult pickThrough(QWidget* opener, const ChooserPick& pick) {
    if (!opener || !clickAt(onScreen(opener, opener->rect())))
        return ::testing::AssertionFailure() << "no click on the caller's button";
    QFileDialog* dialog = openFileChooser();
    if (!dialog) return ::testing::AssertionFailure() << "no chooser on the screen";
    if (!pick(dialog)) return ::testing::AssertionFailure() << "the pick was not made";
    if (!waitUntil([] { return openFileChooser(0) == nullptr; }))
        return ::testing::AssertionFailure() << "the chooser stayed open";
    // A cancelled dialog's empty answer, queued to the caller, has come.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return ::testing::AssertionSuccess();
}

} // namespace vl::test
