#include "platform/inputblocker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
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
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
        // A drag; a bare move only updates read-outs and the cursor.
        return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

// The widget an event goes to: itself, the widget of a native window, or the
// nearest widget owning an action or shortcut. Null for none.
QWidget* widgetOf(QObject* receiver)
{
    if (receiver->isWidgetType())
        return static_cast<QWidget*>(receiver);
    if (receiver->isWindowType())
        return QWidget::find(static_cast<QWindow*>(receiver)->winId());
    for (QObject* o = receiver->parent(); o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget*>(o);
    }
    return nullptr;
}

// Input for a dialog or popup that opened while the program works is the
// user answering it; everything else waits for no one.
bool forOpenDialog(QObject* receiver)
{
    QWidget* open = QApplication::activePopupWidget();
    if (!open)
        open = QApplication::activeModalWidget();
    if (!open)
        return false;
    const QWidget* widget = widgetOf(receiver);
    return widget && widget->window() == open;
}

int g_depth = 0;
int g_everything = 0;

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        return isUserInput(event) && (g_everything > 0 || !forOpenDialog(receiver));
    }
};

InputFilter* g_filter = nullptr;

void dropQueuedInput()
{
    // Input the window system still holds reaches the queue, then everything
    // queued is delivered: the filter drops the input among it.
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

InputBlocker::InputBlocker(Reach reach) : m_reach(reach)
{
    if (reach == Reach::Everything)
        ++g_everything;
    if (g_depth++ == 0 && QCoreApplication::instance()) {
        g_filter = new InputFilter;
        QCoreApplication::instance()->installEventFilter(g_filter);
    }
}

bool InputBlocker::active()
{
    return g_depth > 0;
}

InputBlocker::~InputBlocker()
{
    if ((g_depth == 1 || m_reach == Reach::Everything) && g_filter)
        dropQueuedInput();
    if (m_reach == Reach::Everything)
        --g_everything;
    if (--g_depth == 0) {
        delete g_filter; // leaves the application's filter list with it
        g_filter = nullptr;
    }
}
