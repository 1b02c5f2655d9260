#include "shell/DisplayCheck.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace display_check {

namespace {

QtMessageHandler gPrevious = nullptr;

void say(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// A fatal message while the window system starts means it could not: the
// program ends with an ordinary failure instead of the abort that follows.
void watchStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (gPrevious)
            gPrevious(type, context, message);
        else
            say(qFormatLogMessage(type, context, message));
        return;
    }
    say(message);
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    say(NoDisplayText(!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                          ? QStringLiteral("the window system named by QT_QPA_PLATFORM could not be started")
                      : !display.isEmpty() ? QStringLiteral("the display %1 (DISPLAY) does not answer").arg(display)
                      : !wayland.isEmpty() ? QStringLiteral("the display %1 (WAYLAND_DISPLAY) does not answer").arg(wayland)
                                           : QStringLiteral("the window system could not be started")));
    std::_Exit(1);
}

}  // namespace

QString NoDisplayText(const QString& why)
{
    return QStringLiteral("Quillomat needs a graphical display to show its windows, and it can't use one: %1. "
                          "Start it from a desktop session (or set DISPLAY to a running X server).")
        .arg(why);
}

QString MissingDisplay()
{
    // A platform named by the user (offscreen, vnc ...) is the user's choice.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
}

void BeforeWindowSystem()
{
    const QString missing = MissingDisplay();
    if (!missing.isEmpty()) {
        say(NoDisplayText(missing));
        std::exit(1);
    }
    gPrevious = qInstallMessageHandler(watchStart);
}

void AfterWindowSystem()
{
    qInstallMessageHandler(gPrevious);
    gPrevious = nullptr;
}

}  // namespace display_check
