#pragma once
// Helpers shared by the image-operation tests.
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "imageops/imagecommand.h"
#include "imageops/parameterdialogs.h"
#include "platform/magickbridge.h"

#include <Magick++.h>
#include <QAction>
#include <QLabel>
#include <QList>
#include <functional>

namespace ImageOpsTest {

using TestSupport::filled;
using TestSupport::pattern;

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

} // namespace ImageOpsTest

Q_DECLARE_METATYPE(ParameterDialog)
