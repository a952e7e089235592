#pragma once

namespace vl::blockingwork {

// Marks one file access or image decode made for the launcher's links, background or web
// icons. These belong on workers; the ones made on the interface thread anyway are counted,
// so a test can show that showing tiles and pictures did none there.
void note();
int countOnMainThread();

} // namespace vl::blockingwork
