#pragma once
// The three before-and-after dialogs as the tests see them: their forms and
// how their slider values become the full-size command's effect.
#include "imageops/kiteffects.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class winImageViewer;

namespace DialogsTest {

struct SliderCase {
    const char* name;
    QRect rect; // window coordinates
    int minimum;
    int maximum;
    int start;
    int pageStep;
    bool live;    // previews while dragged
    bool tabStop; // reached with the Tab key
};

struct LabelCase {
    const char* name;
    QRect rect;
    const char* text;
};

// What a dialog's Cancel (or any way out but OK) leaves in its properties.
enum class Keeps {
    OpeningValues, // written at opening (blur: the start radius)
    EarlierValues, // written only by OK: what the last OK left
    LastMoved,     // written after every preview: the last slider positions
};

struct DialogCase {
    const char* name;
    const char* item;   // the menu item that opens it
    const char* suffix; // after WindowTitles in the title
    QSize size;
    bool closeBox; // close and minimise buttons
    bool centredOverMainWindow;
    QRect groupBox;
    const char* caption;
    QList<SliderCase> sliders;
    QList<LabelCase> labels;
    QRect canvas1, canvas2, ok, cancel;
    Keeps keeps;
    // The main window's properties that the dialog writes, in slider order.
    std::function<QList<double>(const winImageViewer&)> properties;
    // The command's effect for these slider values, in slider order.
    std::function<RawBitmapPtr(const RawBitmap&, const QList<int>&)> effect;

    QList<int> starts() const
    {
        QList<int> values;
        for (const SliderCase& s : sliders)
            values.append(s.start);
        return values;
    }
};

const QList<DialogCase>& dialogCases();
const DialogCase& dialogCase(const QString& name);

} // namespace DialogsTest
