#pragma once

#include "Input/Windows/WindowData.h"

#include <map>
#include <utility>
#include <vector>

namespace vl::WindowList {

struct FrameEntry {
    std::uint32_t number = 0;
    QRectF frame;
};
using FramesByPid = std::map<std::int32_t, std::vector<FrameEntry>>;

struct AppWindows {
    std::vector<WindowData> normal;
    std::vector<WindowData> minimized;
};

// The on-screen list, shared by calls less than 0.1 s apart. A failed read gives an empty
// list and keeps what was cached.
std::vector<WindowInfo> onScreenWindowInfo();
// Every running application except this program.
std::vector<RunningApp> regularApplications();
std::map<std::int32_t, std::vector<FrameEntry>> windowFramesByPid(const std::vector<WindowInfo>& list);
// One application's windows with a frame, normal and minimized apart. Desktop surfaces
// (docks, panels) and the file manager's desktop at (0, 0) are left out. Each window's number
// is its own (the element is the window), so the frames only serve windowNumberForFrame.
AppWindows appWindows(const RunningApp& app, const FramesByPid& frames);
// The number of the application's window within 10 points of the frame; 0 when none is.
std::uint32_t windowNumberForFrame(const RunningApp& app, const FramesByPid& frames, const QRectF& frame);

} // namespace vl::WindowList
