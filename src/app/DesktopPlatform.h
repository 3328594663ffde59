/*
 * Holds one of each real backend the program runs on and hands them out together through
 * platform(), which builds a Platform from them on each call.
 */
#pragma once

#include "platform/AlsaMixer.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/PosixProcessLauncher.h"
#include "platform/QtUserDialogs.h"
#include "platform/X11PointerControl.h"
#include "platform/X11WindowManager.h"
#include "platform/XcbWindowEvents.h"
#include "platform/XcbWindowLister.h"

namespace songrack {

// The real backends the program runs on: processes, X11, the ALSA mixer.
class DesktopPlatform {
public:
    // The braces give the backends in the order Platform takes them, so this list must follow
    // Platform's own order.
    Platform platform() { return { launcher_, windows_, mixer_, pointer_, windowManager_, dialogs_, clock_, windowEvents_ }; }

private:
    PosixProcessLauncher launcher_;
    XcbWindowLister windows_;
    AlsaMixer mixer_;
    X11PointerControl pointer_;
    X11WindowManager windowManager_;
    QtUserDialogs dialogs_;
    SteadyClock clock_;
    XcbWindowEvents windowEvents_;
};

} // namespace songrack
