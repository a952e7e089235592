/*
 * Brings windows to the front and finds the live window behind a stored record. Activation settles
 * the owning process at once, so the caller learns whether there is one, and queues the actual
 * raise on the main thread. The program's own windows are raised through Qt, those of other
 * applications through WindowSystem.
 */
#include "Input/Windows/WindowActivator.h"

#include "Base/MainQueue.h"
#include "Input/Windows/WindowFind.h"

#include <QGuiApplication>
#include <QWindow>

namespace vl::WindowActivator {

namespace {

std::optional<std::int32_t> ownerPid(WindowSystem& system, std::uint32_t number) {
    const auto list = system.windowList(WindowSystem::ListScope::OnScreen);
    if (!list) return std::nullopt;
    for (const auto& info : *list)
        if (info.number == number && info.pid) return info.pid;
    return std::nullopt;
}

void activateOwnWindow(std::uint32_t number) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // winId() would create a native window for one that has none yet.
        if (!window->handle() || window->winId() != number) continue;
        window->raise();
        window->requestActivate();
        return;
    }
}

void activateApp(std::int32_t pid, std::uint32_t number) {
    auto system = WindowSystem::shared();
    system->activateApplication(pid);
    // The window is looked up again because this runs later from the queue: by then it may be
    // closed, hidden, or its number may belong to another process.
    const auto info = system->window(number);
    if (info && info->pid == pid && info->onScreen) system->raiseWindow(number);
}

} // namespace

bool activate(std::uint32_t number, std::optional<std::int32_t> pid) {
    auto system = WindowSystem::shared();
    // Without a pid from the caller, the owner is searched in the on-screen list, so a window that
    // is not on screen then yields false.
    const auto owner = pid ? pid : ownerPid(*system, number);
    if (!owner) return false;
    const auto app = system->application(*owner);
    if (!app) return false;
    if (app->pid == system->ownPid()) {
        MainQueue::async([number] { activateOwnWindow(number); });
        return true;
    }
    MainQueue::async([pid = app->pid, number] { activateApp(pid, number); });
    return true;
}

bool raiseWindow(WindowNumber element) {
    MainQueue::async([element] { WindowSystem::shared()->raiseWindow(element); });
    return true;
}

std::optional<WindowNumber> findAXWindow(const WindowData& window) {
    auto system = WindowSystem::shared();
    if (window.wid != 0) {
        const auto info = system->window(window.wid);
        // A number counts only while the same process owns it, since numbers can be reused.
        // Otherwise the first of the process's windows with a matching frame is taken.
        if (info && info->pid == window.pid) return window.wid;
    }
    const auto elements = system->applicationWindows(window.pid);
    if (!elements) return std::nullopt;
    for (const WindowNumber element : *elements)
        if (WindowFind::axWindowMatchesFrame(element, window.bounds)) return element;
    return std::nullopt;
}

} // namespace vl::WindowActivator
