/*
 * Builds one table of the before-and-after dialogs, to be walked whole or searched by name. A row
 * sets the expected form (title suffix, geometry, slider ranges) beside two functions: one reads
 * back what the dialog left in the main window, the other computes the picture its slider values
 * stand for. Both follow the order of the row's slider list, so moving a slider in the list means
 * changing both. Three rows compute their picture with KitEffects; sharpen goes through Magick++
 * instead.
 */
#include "dialogcases.h"

#include "app/winimageviewer.h"
#include "platform/magick/magickroute.h"
#include "platform/magick/magickeffects.h"

#include <Magick++.h>
#include <cmath>

namespace DialogsTest {

const QList<DialogCase>& dialogCases()
{
    // Built at the first call and kept until the program ends, so a reference handed out by
    // dialogCase stays valid.
    static const QList<DialogCase> cases = {
        {"blur", "ImageBlur", " - Blur", {667, 428}, true, false, {10, 305, 486, 103}, "Gaussian Blur",
         {{"slRadius", {113, 356, 360, 23}, 0, 100, 30, 20, true, true}},
         {{"lblRadius", {53, 356, 48, 20}, "Radius:"}},
         {10, 10, 320, 283}, {335, 10, 320, 283}, {587, 379, 60, 29}, {515, 379, 60, 29},
         Keeps::OpeningValues,
         [](const winImageViewer& w) { return QList<double>{w.radius}; },
         [](const RawBitmap& s, const QList<int>& v) { return KitEffects::blur(s, v[0]); }},
        {"brightness and contrast", "ImageBrightnessandContrast", " - Brightness and Contrast", {631, 424}, false,
         true, {10, 305, 447, 99}, "Brightness and Contrast",
         {{"sldBrightness", {115, 341, 294, 16}, -500, 500, 0, 100, false, false},
          {"sldContrast", {115, 384, 294, 16}, -600, 600, 0, 100, false, false}},
         {{"lblBrightness", {22, 330, 72, 20}, "Brightness:"}, {"lblContrast", {22, 373, 72, 20}, "Contrast:"}},
         {10, 10, 300, 283}, {321, 10, 300, 283}, {551, 375, 60, 29}, {479, 375, 60, 29},
         Keeps::EarlierValues,
         [](const winImageViewer& w) { return QList<double>{double(w.BrightnessValue), double(w.ContrastValue)}; },
         [](const RawBitmap& s, const QList<int>& v) { return KitEffects::brightnessContrast(s, v[0], v[1]); }},
        {"gain and bias", "ImageBiasGain", " - Gain and Bias", {613, 471}, false, true, {10, 297, 593, 124},
         "Gain and Bias",
         {{"gainSlider", {69, 349, 501, 17}, 0, 100, 50, 20, true, true},
          {"biasSlider", {69, 387, 501, 16}, 0, 100, 50, 20, true, true}},
         {{"lblGain", {32, 342, 36, 20}, "Gain"}, {"lblBias", {32, 378, 36, 20}, "Bias"}},
         {10, 10, 295, 275}, {308, 10, 295, 275}, {543, 434, 60, 29}, {471, 434, 60, 29},
         Keeps::LastMoved,
         [](const winImageViewer& w) { return QList<double>{double(w.GainValue), double(w.BiasValue)}; },
         [](const RawBitmap& s, const QList<int>& v) { return KitEffects::gainBias(s, v[0], v[1]); }},
        // Properties in hundredths, as the sliders hold them.
        {"sharpen", "ImageSharpen", " - Sharpen", {613, 471}, false, true, {10, 297, 593, 124}, "Sharpen Settings",
         {{"sigmaSlider", {69, 349, 501, 17}, 50, 200, 100, 20, true, true},
          {"radiusSlider", {69, 387, 501, 16}, 50, 500, 100, 20, true, true}},
         {{"lblsigma", {22, 342, 40, 20}, "Sigma"}, {"lblradius", {22, 378, 40, 20}, "Radius"}},
         {10, 10, 295, 275}, {308, 10, 295, 275}, {543, 433, 60, 29}, {471, 434, 60, 29},
         Keeps::OpeningValues,
         [](const winImageViewer& w) { return QList<double>{std::round(w.sigma * 100), std::round(w.radius * 100)}; },
         [](const RawBitmap& s, const QList<int>& v) {
             // Magick works on a QImage here, so the raw bitmap is converted on the way in and
             // back again on the way out.
             const QImage out = throughMagick(RawBitmapConverter::ToPicture(s), [&](Magick::Image& image) {
                 // The sigma slider comes first in the row but second in this call. Values {150,
                 // 300} become sharpen(image, 3.0, 1.5); dividing by 100 instead of 100.0 would
                 // cut 1.5 down to 1.
                 MagickEffects::sharpen(image, v[1] / 100.0, v[0] / 100.0);
             });
             return RawBitmapConverter::FromPicture(out);
         }},
    };
    return cases;
}

const DialogCase& dialogCase(const QString& name)
{
    for (const DialogCase& c : dialogCases())
        if (name == QLatin1String(c.name))
            return c;
    // qFatal ends the program, so an unknown name never runs off the end of a function that must
    // return a reference.
    qFatal("no dialog case %s", qPrintable(name));
}

} // namespace DialogsTest
