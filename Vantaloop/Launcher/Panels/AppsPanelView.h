#pragma once

#include "Launcher/Data/LinkData.h"
#include "Launcher/Panels/PanelDropForwarder.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace vl {

class AppsTileList;
class LinkButton;
class PanelEnvironment;
class PanelSymbolButton;

// The column of installed applications that sit in no panel, shown in panel editing to the
// left of the panels: a title, a search box of its own that filters by name, then a loading
// text, a not-found text or the list of mini tiles (built as they scroll into view).
// Applications dragged from a panel onto it return to the list.
class AppsPanelView final : public QWidget {
    Q_OBJECT
public:
    AppsPanelView(PanelEnvironment& env, double maxPanelHeight, QWidget* parent = nullptr);

    void setMaxPanelHeight(double height);
    double maxPanelHeight() const { return maxPanelHeight_; }

    enum class Content { loading, notFound, list };
    Content content() const { return content_; }
    // The search box's text; every change filters the list.
    QString searchText() const;
    void setSearchText(const QString& text);
    QLineEdit* searchField() const { return search_; }
    PanelSymbolButton* clearButton() const { return clear_; }
    // The tiles built so far, in the list's order.
    QList<LinkButton*> tiles() const;
    AppsTileList* list() const { return list_; }
    QString messageText() const;

    // Rebuilds from the model (also done on its changes).
    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyTheme();

    PanelEnvironment& env_;
    double maxPanelHeight_;
    Content content_ = Content::loading;
    QWidget* titleRow_;
    QLabel* title_;
    QWidget* searchRow_;
    QLabel* magnifier_;
    QLineEdit* search_;
    PanelSymbolButton* clear_;
    QWidget* separator_;
    QLabel* message_;
    QScrollArea* scroll_;
    AppsTileList* list_;
    PanelDropForwarder drop_;
    bool syncQueued_ = false;
};

} // namespace vl
