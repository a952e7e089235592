#pragma once

namespace vl::sessionbus {

// A D-Bus client given no session bus starts one of its own, which outlives the app (Qt's
// accessibility bridge and tray icon ask for the bus as the app starts). Called first in main:
// without a bus, this process and the page host get an address that names none.
void keepFromStartingOne();

// Whether the session named a bus in the environment (the address set above is not one).
bool addressGiven();
// Whether there is a session bus to ask: a named one, or the runtime folder's.
bool available();

// Whether an environment entry ("NAME=value") is the address set above: programs the app starts
// get the session's environment, without it.
bool isOwnAddress(const char* entry);

} // namespace vl::sessionbus
