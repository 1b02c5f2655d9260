#pragma once
// The program's windows need a graphical display. Started without one (no
// X11 or Wayland display named in the environment, or one that can't be
// reached) it says so in words on its standard error and ends with status 1,
// where the platform's start would otherwise abort the process.
//
// Call BeforeWindowSystem() before the application object is made and
// AfterWindowSystem() once it is: between the two, a failure of the window
// system's start ends the program as above.
#include <QString>

namespace display_check {

// The sentence said when no display can be used; `why` is the reason found.
QString NoDisplayText(const QString& why);

// The reason no display can be used, judged from the environment alone
// (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY); empty where one may be.
QString MissingDisplay();

// Ends the program at once (status 1, the sentence said) where the
// environment names no display; otherwise watches the window system's start.
void BeforeWindowSystem();
// The window system started: its failures are no longer watched.
void AfterWindowSystem();

}  // namespace display_check
