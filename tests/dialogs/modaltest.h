#pragma once
// Opens any parameter dialog through its menu item, for the dialogs that are
// not before-and-after dialogs.
#include "dialogstest.h"

#include <QKeyEvent>
#include <QPushButton>

namespace DialogsTest {

// Records every key press that reaches the watched object and swallows it.
class KeySpy : public QObject {
public:
    explicit KeySpy(QObject* watched) { watched->installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        keys << static_cast<QKeyEvent*>(event)->key();
        return true;
    }
};

inline QRect inWindow(QWidget* control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

inline void pressButton(QWidget* dialog, const char* name)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Ends a dialog the way a user does: "OK", "Cancel", "Escape" or "close box"
// (the window manager's close).
inline void leave(QWidget* dialog, const QString& way)
{
    if (way == QLatin1String("OK"))
        pressButton(dialog, "btnOK");
    else if (way == QLatin1String("Cancel"))
        pressButton(dialog, "btnCancel");
    else if (way == QLatin1String("Escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
}

} // namespace DialogsTest
