#pragma once

// A page engine that records every call made of it, for tests that drive pages over the page
// connection (in the test's own process or in a stand-in for the engine's process).

#include "Browser/BrowserEngine.h"
#include "Browser/Wire/PageWire.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace vl::test {

constexpr const char* kAgent = "TestEngine/1.0";

// The engine process's page: records each call with its arguments; the test plays its events.
class RecordingPage final : public BrowserPage {
public:
    RecordingPage(Events pageEvents, QStringList& log) : events(std::move(pageEvents)), calls(log) {}
    ~RecordingPage() override { calls << QStringLiteral("destroyed"); }

    QWidget* widget() override { return nullptr; }
    void load(const QUrl& url) override {
        calls << "load " + url.toString();
        if (onLoad) onLoad(url);
    }
    void showHtml(const QString& html) override { calls << "showHtml " + html; }
    void replaceErrorPage(const QString& html) override { calls << "replaceErrorPage " + html; }
    void back() override { calls << QStringLiteral("back"); }
    void forward() override { calls << QStringLiteral("forward"); }
    void reload() override { calls << QStringLiteral("reload"); }
    void stop() override { calls << QStringLiteral("stop"); }
    bool canGoBack() const override { return state.canGoBack; }
    bool canGoForward() const override { return state.canGoForward; }
    QUrl url() const override { return state.url; }
    double zoom() const override { return state.zoom; }
    void setZoom(double factor) override {
        calls << "setZoom " + QString::number(factor);
        state.zoom = factor;
    }
    void setUserAgent(const QString& agent) override { calls << "setUserAgent " + agent; }
    QString engineUserAgent() const override { return QString::fromLatin1(kAgent); }
    void clearSiteData(std::function<bool(const QString&)> matches, std::function<void()> done) override {
        QStringList removed;
        for (const QString& domain : cookieDomains)
            if (matches(domain)) removed << domain;
        calls << "clearSiteData " + removed.join(',');
        siteDone = std::move(done);
    }

    Events events;
    QStringList& calls;
    PageState state;
    QStringList cookieDomains;
    std::function<void()> siteDone;
    // Runs after a load is recorded (the test's events otherwise come from the test).
    std::function<void(const QUrl&)> onLoad;
};

class RecordingEngine final : public BrowserEngine {
public:
    std::unique_ptr<BrowserPage> createPage(bool proxied, BrowserPage::Events events,
                                            QWidget* parent) override {
        calls << QStringLiteral("createPage %1").arg(proxied ? "proxied" : "direct");
        lastParent = parent;
        if (refuse) return nullptr;
        auto page = std::make_unique<RecordingPage>(std::move(events), calls);
        last = page.get();
        if (onCreated) onCreated(*page);
        return page;
    }
    void clearAllData(std::function<void(bool)> done) override {
        calls << QStringLiteral("clearAllData");
        allDone = std::move(done);
    }

    QStringList calls;
    RecordingPage* last = nullptr;
    QWidget* lastParent = nullptr;
    std::function<void(bool)> allDone;
    bool refuse = false;
    std::function<void(RecordingPage&)> onCreated;
};

} // namespace vl::test
