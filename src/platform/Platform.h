#pragma once

namespace songrack {

class ProcessLauncher;
class WindowLister;
class Mixer;
class PointerControl;
class WindowManager;
class UserDialogs;
class Clock;
class WindowEvents;

// The services the main window calls on. None is owned here: the program
// passes the real backends, the tests pass fakes.
struct Platform {
    ProcessLauncher& launcher;
    WindowLister& windows;
    Mixer& mixer;
    PointerControl& pointer;
    WindowManager& windowManager;
    UserDialogs& dialogs;
    Clock& clock;
    // Changes of the PLAY window found, as they happen.
    WindowEvents& windowEvents;
};

} // namespace songrack
