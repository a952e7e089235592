#pragma once

// A page without an engine for the browser's window tests: records what it is asked to do
// and lets the test play the engine's events.
#include "Browser/BrowserEngine.h"
#include "Browser/BrowserHooks.h"

#include <QLabel>
#include <QPointer>

#include <vector>

namespace vl::test {

// The desktop user agent of the page engine this app is built with.
inline constexpr const char* kEngineUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 "
    "Chrome/102.0.5005.177 Safari/537.36";

class FakePage final : public BrowserPage {
public:
    FakePage(Events pageEvents, QWidget* parent) : events(std::move(pageEvents)), label(new QLabel(parent)) {
        label->setText(QStringLiteral("Example page"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("background: white; color: #333; font-size: 22px;"));
    }
    ~FakePage() override { delete label; }

    QWidget* widget() override { return label; }
    void load(const QUrl& url) override {
        loads.push_back(url);
        current = url;
    }
    void showHtml(const QString& text) override { html = text; }
    void replaceErrorPage(const QString& text) override { html = text; }
    void back() override { ++backs; }
    void forward() override { ++forwards; }
    void reload() override { ++reloads; }
    void stop() override { ++stops; }
    bool canGoBack() const override { return history; }
    bool canGoForward() const override { return false; }
    QUrl url() const override { return current; }
    double zoom() const override { return zoomFactor; }
    void setZoom(double factor) override { zoomFactor = factor; }
    void setUserAgent(const QString& agent) override { userAgent = agent; }
    QString engineUserAgent() const override { return QString::fromLatin1(kEngineUserAgent); }
    void clearSiteData(std::function<bool(const QString&)> matches, std::function<void()> done) override {
        cookieMatcher = std::move(matches);
        ++siteClears;
        if (done) done();
    }

    Events events;
    QPointer<QLabel> label;
    std::vector<QUrl> loads;
    QUrl current;
    QString html;
    QString userAgent;
    double zoomFactor = 1.0;
    bool history = false;
    int backs = 0, forwards = 0, reloads = 0, stops = 0, siteClears = 0;
    std::function<bool(const QString&)> cookieMatcher;
};

// Installs a page maker that keeps every page it made; restores the hooks when destroyed.
struct FakeBrowserHooks {
    FakeBrowserHooks() {
        browserHooks() = BrowserHooks{};
        browserHooks().createPage = [this](bool proxied, BrowserPage::Events events, QWidget* parent) {
            auto page = std::make_unique<FakePage>(std::move(events), parent);
            pages.push_back(page.get());
            proxiedFlags.push_back(proxied);
            return page;
        };
    }
    ~FakeBrowserHooks() { browserHooks() = BrowserHooks{}; }

    std::vector<FakePage*> pages; // only the last is sure to be alive
    std::vector<bool> proxiedFlags;
};

} // namespace vl::test
