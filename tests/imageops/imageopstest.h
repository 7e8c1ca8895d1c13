#pragma once
// Helpers shared by the image-operation tests.
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "imageops/imagecommand.h"
#include "platform/magick/magickroute.h"
#include "imageops/parameterdialogs.h"
#include "platform/magick/magickbridge.h"

#include <Magick++.h>
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <QLabel>
#include <QList>
#include <functional>

namespace ImageOpsTest {

using TestSupport::filled;
using TestSupport::pattern;

// Every channel random, alpha too unless opaque: the same pixels for the same seed.
inline QImage noise(int width, int height, quint32 seed, bool opaque = false)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, random.generate() | (opaque ? 0xff000000u : 0u));
    return picture;
}

// Smooth gradients, blocks of other tones and a little grain, as in a photo.
inline QImage photoLike(int width, int height)
{
    QRandomGenerator random(7);
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(9)) - 4;
            const bool block = (x / 13 + y / 9) % 3 == 0;
            picture.setPixel(x, y, qRgb(qBound(0, x * 255 / width + grain, 255),
                                        qBound(0, (block ? 200 : y * 255 / height) + grain, 255),
                                        qBound(0, 128 + grain * 3, 255)));
        }
    return picture;
}

// A fresh main window with this picture as its document, at zoom 1.0.
inline winImageViewer* windowWith(const QImage& picture)
{
    return TestSupport::windowWith(picture);
}

inline bool samePixels(const QImage& a, const QImage& b)
{
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

inline QList<int> rgba(QRgb p)
{
    return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
}

inline QList<int> rgb(QRgb p)
{
    return {qRed(p), qGreen(p), qBlue(p)};
}

// The same library operations applied straight to a picture, for comparison.
inline QImage magick(const QImage& picture, const std::function<void(Magick::Image&)>& ops)
{
    return throughMagick(picture, ops);
}

// Stands in for the parameter dialogs while it lives: records which opened
// and lets the test answer them.
class DialogScript {
public:
    explicit DialogScript(std::function<void(winImageViewer&, ParameterDialog)> answer = {})
    {
        setParameterDialogObserver([this, answer](winImageViewer& w, ParameterDialog d) {
            opened.append(d);
            if (answer)
                answer(w, d);
        });
    }
    ~DialogScript() { setParameterDialogObserver({}); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    QList<ParameterDialog> opened;
};

// The user's answer in whatever dialog opens: its parameters set (none: as
// they stand), then OK.
inline std::function<void(winImageViewer&, ParameterDialog)> okWith(std::function<void(winImageViewer&)> parameters = {})
{
    return [parameters](winImageViewer& w, ParameterDialog) {
        if (parameters)
            parameters(w);
        w.ModalResult = 1;
    };
}

inline void trigger(winImageViewer* w, const QString& item)
{
    if (item == QLatin1String("ImageBitone"))
        w->menuItem(item, 1)->trigger();
    else
        w->menuItem(item)->trigger();
}

// Input a user gives, queued as the window system queues it while the
// program is busy.
enum class Input { Undo, SetTo100, Wheel, SliderKey };

// The data column "input" with a row for each kind of input.
inline void addInputRows()
{
        QTest::addColumn<Input>("input");
        QTest::newRow("Ctrl+Z") << Input::Undo;
        QTest::newRow("click on Set to 100%") << Input::SetTo100;
        QTest::newRow("wheel over the view") << Input::Wheel;
        QTest::newRow("arrow key on the slider") << Input::SliderKey;
}

inline void give(winImageViewer* w, Input input)
{
    switch (input) {
    case Input::Undo:
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier));
        break;
    case Input::SetTo100: {
        const QPointF at(10, 10);
        const QPointF global = w->btnSet1to1->mapToGlobal(at);
        QCoreApplication::postEvent(w->btnSet1to1, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                   Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(w->btnSet1to1, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                                   Qt::NoButton, Qt::NoModifier));
        break;
    }
    case Input::Wheel: {
        const QPointF at(30, 30);
        QCoreApplication::postEvent(w->Canvas1, new QWheelEvent(at, w->Canvas1->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                                                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
        break;
    }
    case Input::SliderKey:
        QCoreApplication::postEvent(w->sldZoom, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
        QCoreApplication::postEvent(w->sldZoom, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
        break;
    }
}

inline QImage inverted(const QImage& picture)
{
    QImage result = picture.copy();
    result.invertPixels();
    return result;
}

// A window on the screen with the keyboard, its slider at 150 %.
inline winImageViewer* activeWindowWith(const QImage& picture)
{
    winImageViewer* w = windowWith(picture);
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qFatal("the main window did not become active");
    w->sldZoom->setValue(150);
    w->sldZoom->setFocus(Qt::OtherFocusReason);
    return w;
}

// Sets a command's parameters on the main window before its dialog's OK.
using Parameters = std::function<void(winImageViewer&)>;

inline Parameters sharpen(double radius, double sigma)
{
    return [=](winImageViewer& w) {
        w.radius = radius;
        w.sigma = sigma;
    };
}

inline Parameters basicBitone(qint64 threshold)
{
    return [=](winImageViewer& w) {
        w.BitoneBasic = false;
        w.Threshhold = threshold;
    };
}

} // namespace ImageOpsTest

Q_DECLARE_METATYPE(ParameterDialog)
