#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace vl {

struct SegmentedControlTab {
    QString id;
    QString title; // shown unchanged; the caller localizes it
};

// The pill bar of equally wide tabs; the selected tab sits on an accent pill.
class SegmentedTabBar final : public QWidget {
    Q_OBJECT
public:
    SegmentedTabBar(std::vector<SegmentedControlTab> tabs, QString selectedTab, qreal fontSize,
                    QWidget* parent = nullptr);

    const QString& selectedTab() const { return selected_; }
    void setSelectedTab(const QString& id);
    // The tab under a point, or -1.
    int tabAt(QPointF point) const;
    QRectF tabRect(int index) const;

    QSize sizeHint() const override;

signals:
    void tabClicked(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<SegmentedControlTab> tabs_;
    QString selected_;
};

// A tab bar over the pane of the selected tab. The pane comes from the content callback and is
// built anew whenever the selection changes.
class SegmentedControl final : public QWidget {
    Q_OBJECT
public:
    using Content = std::function<QWidget*(const QString& tabId)>;

    SegmentedControl(std::vector<SegmentedControlTab> tabs, QString selectedTab, qreal fontSize,
                     Content content, QWidget* parent = nullptr);

    QString selectedTab() const;
    void setSelectedTab(const QString& id);
    SegmentedTabBar* tabBar() const { return bar_; }
    QWidget* pane() const { return pane_; }

signals:
    // A click writes the tab's id, even the one already selected.
    void selectedTabWritten(const QString& id);
    void selectedTabChanged(const QString& id);

private:
    void showPane();

    SegmentedTabBar* bar_;
    Content content_;
    QVBoxLayout* layout_;
    QWidget* pane_ = nullptr;
};

} // namespace vl
