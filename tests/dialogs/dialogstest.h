#pragma once
// Helpers shared by the dialog tests: open a dialog as the user does, through
// its menu item, and act on it while it is up.
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "dialogs/beforeafterdialog.h"
#include "dialogs/previewcanvas.h"
#include "dialogcases.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <functional>

namespace DialogsTest {

// An opaque picture whose every pixel differs from its neighbours.
inline QImage photo(int w, int h)
{
    return TestSupport::pattern(w, h);
}

inline bool samePixels(const QImage& a, const QImage& b)
{
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// What a canvas shows on screen, rendered now: its top-left w x h pixels.
inline QImage shown(QWidget* canvas, QSize size)
{
    return canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(QRect(QPoint(0, 0), size));
}

// Chooses the menu item and runs act on the modal dialog of class T once it
// is up. Returns whether one opened. A dialog that a failed check leaves open
// is cancelled, so a failure never hangs the run.
template <class T>
bool openAs(winImageViewer* w, const QString& item, const std::function<void(T*)>& act)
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

inline bool openThroughMenu(winImageViewer* w, const QString& item,
                            const std::function<void(BeforeAfterDialog*)>& act)
{
    return openAs<BeforeAfterDialog>(w, item, act);
}

inline QSlider* slider(QWidget* dialog, const QString& name)
{
    return dialog->findChild<QSlider*>(name);
}

// Moves a slider to value with the keys a user presses: page steps while a
// whole page is left, then line steps. Every key is one change of the value.
inline void stepTo(QSlider* s, int value)
{
    while (s->value() != value) {
        const int gap = value - s->value();
        if (gap >= s->pageStep())
            QTest::keyClick(s, Qt::Key_PageUp);
        else if (-gap >= s->pageStep())
            QTest::keyClick(s, Qt::Key_PageDown);
        else
            QTest::keyClick(s, gap > 0 ? Qt::Key_Right : Qt::Key_Left);
    }
}

// The dialog's slider values, in the case's slider order.
inline QList<int> valuesOf(QWidget* dialog, const DialogCase& c)
{
    QList<int> values;
    for (const SliderCase& s : c.sliders)
        values.append(slider(dialog, QString::fromLatin1(s.name))->value());
    return values;
}

// The full-size command's result for these slider values.
inline QImage withEffect(const QImage& picture, const DialogCase& c, const QList<int>& values)
{
    return RawBitmapConverter::ToPicture(c.effect(*RawBitmapConverter::FromPicture(picture), values), false);
}

} // namespace DialogsTest
