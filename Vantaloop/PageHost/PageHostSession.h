#pragma once

#include "PageHost/PageWindows.h"

#include <QObject>

#include <functional>
#include <memory>

namespace vl {
class PageServer;
class PageWire;
namespace engine {
class EngineProfiles;
}
} // namespace vl

namespace vl::pagehost {

// The page host's one connection to the app. The app's first message gives the engine its
// settings (anything else ends the connection at once); the engine is then made and started,
// and the app told it is up, or why it could not start. From then on the pages are served.
// When the app closes the connection or asks to quit, the pages and then the engine's profiles
// are closed, so their data (cookies) is written, and the session ends.
class PageHostSession final : public QObject {
    Q_OBJECT
public:
    explicit PageHostSession(int socketDescriptor);
    ~PageHostSession() override;

    // Ends the session as the app's Quit does.
    void quit();

    // Runs once, on a later turn, after everything is closed: 0 when the app ended the session,
    // 1 when the engine could not start or the app's first message was not its settings.
    std::function<void(int code)> onEnded;

private:
    void configure(const PageMessage& message);
    void end(int code);
    void finish(int code);

    PageWire* wire_; // owned here until the server serves
    PageWindows windows_;
    std::unique_ptr<engine::EngineProfiles> engine_;
    std::unique_ptr<PageServer> server_;
    int failure_ = 0; // the code when the connection ends
    bool ending_ = false;
};

// Whether the engine follows the proxy on its command line (our forwarding proxy): Qt's engine
// takes it from there only while this process uses the system's proxy configuration, and an
// application-wide proxy would send every route past the forwarding proxy.
bool engineUsesItsCommandLineProxy();

} // namespace vl::pagehost
