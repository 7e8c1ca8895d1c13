#pragma once
// Opening a dialog of the dialog frame as the user does, through its menu item.
#include "dialogstest.h"

#include "dialogs/dialogframe.h"

namespace DialogsTest {

// Chooses the menu item and runs act on the modal dialog of class T once it is
// up. Returns whether one opened. A dialog that a failed check leaves open is
// cancelled, so a failure never hangs the run.
template <class T>
bool openDialog(winImageViewer* w, const QString& item, const std::function<void(T*)>& act)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        opened = true;
        QPointer<T> guard = dialog;
        act(dialog);
        if (guard && guard->isVisible() && QTest::currentTestFailed())
            guard->reject();
    });
    poll.start();
    w->menuItem(item)->trigger();
    poll.stop();
    return opened;
}

} // namespace DialogsTest
