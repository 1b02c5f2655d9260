#include "shell/BusyOperation.h"

#include "model/AppState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

bool isInput(int type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The widget window an event's receiver belongs to: a widget's window, or the
// widget of a window of the window system; nullptr for anything else (an
// action's shortcut, a window without a widget).
QWidget* windowOf(QObject* receiver)
{
    if (!receiver)
        return nullptr;
    if (receiver->isWidgetType())
        return static_cast<QWidget*>(receiver)->window();
    if (receiver->isWindowType()) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == receiver)
                return w;
    }
    return nullptr;
}

// Drops the input that reaches the windows while an operation goes on, and
// holds back a close asked from outside until the operation has ended.
class Gate : public QObject {
public:
    int depth = 0;
    // The windows that were up as the operation began: none of them takes input.
    QList<QPointer<QWidget>> before;
    QList<std::function<void()>> afterwards;

    void begin()
    {
        before.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.append(w);
    }

    // A window the operation opened itself to ask something (a modal box).
    bool operationsOwn(QWidget* window) const
    {
        if (!window || window->windowModality() == Qt::NonModal)
            return false;
        for (const QPointer<QWidget>& w : before)
            if (w == window)
                return false;
        return true;
    }

    bool drops(QObject* receiver, int type) const
    {
        return depth > 0 && isInput(type) && !operationsOwn(windowOf(receiver));
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (depth == 0)
            return false;
        if (event->type() == QEvent::Close) {
            // Asked by the window system (its close box, Alt+F4, a log-out):
            // the operation stops first, and the window closes after it.
            if (!event->spontaneous() || !receiver->isWidgetType())
                return false;
            auto* window = static_cast<QWidget*>(receiver);
            if (!window->isWindow() || operationsOwn(window))
                return false;
            event->ignore();
            StopOperation([window = QPointer<QWidget>(window)] {
                if (window)
                    window->close();
            });
            return true;
        }
        return drops(receiver, event->type());
    }
};

Gate& gate()
{
    // Made with the first operation and gone with the application.
    static QPointer<Gate> g;
    static Gate headless;
    if (!g && QCoreApplication::instance()) {
        g = new Gate;
        g->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g);
    }
    return g ? *g : headless;
}

}  // namespace

BusyOperation::BusyOperation()
{
    Gate& g = gate();
    if (g.depth == 0)
        g.begin();
    ++g.depth;
}

BusyOperation::~BusyOperation()
{
    Gate& g = gate();
    if (g.depth == 1 && QCoreApplication::instance()) {
        // What the user clicked or typed while the last step ran is still
        // queued: it is taken now, and dropped, before the windows take input again.
        QCoreApplication::processEvents();
    }
    if (--g.depth > 0)
        return;
    g.before.clear();
    App().OperationStopping = False;
    const QList<std::function<void()>> afterwards = std::exchange(g.afterwards, {});
    for (const std::function<void()>& then : afterwards) {
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), then, Qt::QueuedConnection);
        else
            then();
    }
}

bool OperationRunning()
{
    return gate().depth > 0;
}

void StopOperation(std::function<void()> then)
{
    Gate& g = gate();
    if (g.depth == 0) {
        if (then)
            then();
        return;
    }
    App().OperationStopping = True;
    if (then)
        g.afterwards.append(std::move(then));
}

