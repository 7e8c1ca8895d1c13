#pragma once
#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace AcquireTest {

// Runs act on the next modal window of class T once it is up, from the
// event loop that opens it. trigger opens the window and returns when it has closed.
template <class T>
bool whenShown(QObject* context, const std::function<void(T*)>& act, const std::function<void()>& trigger)
{
    bool seen = false;
    QTimer::singleShot(0, context, [&seen, act] {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window) {
            qWarning("expected modal window did not show");
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen = true;
        act(window);
        // A failed check must not leave a modal window waiting for a click.
        if (QTest::currentTestFailed() && window->isVisible())
            window->close();
    });
    trigger();
    return seen;
}

} // namespace AcquireTest
