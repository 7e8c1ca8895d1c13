// The before-and-after dialogs on a 24-megapixel document (6000 x 4000) and
// a 1-megapixel one of the same shape, offscreen: one slider step (the
// dialog's own handler and Modify on its reduced copy, and the repaint it
// asks for), the preview's set-up at opening, and beside them the full-size
// menu command at the same settings.
//
//   build-bench/bin/dialogs_bench
//   build-bench/bin/dialogs_bench --benchmark_filter=Blur
//
// Targets: a slider step at most 5 ms at the worst settings (blur radius
// 100), and the same for both documents within 1.2x (no full-size work per
// step); the reduced copy and first preview at opening at most 10 ms.
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "dialogs/previewcanvas.h"
#include "dialogs/previewfit.h"
#include "dialogs/winblur.h"
#include "dialogs/winbrightcontrast.h"
#include "dialogs/wingainbias.h"
#include "dialogs/histogramcontrol.h"
#include "dialogs/winhistogram.h"
#include "dialogs/winconvolutionfilter.h"
#include "dialogs/winmatrix.h"
#include "dialogs/winsepia.h"
#include "dialogs/winfreerotation.h"
#include "dialogs/winsharpen.h"
#include "dialogs/winbitonethreshold.h"
#include "dialogs/winoilpaint.h"
#include "kit/toneeffects.h"
#include "imageops/kiteffects.h"
#include "imageops/parameterdialogs.h"
#include "platform/magick/magickbridge.h"
#include "platform/magick/magicksetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <Magick++.h>
#include <QMouseEvent>
#include <QApplication>
#include <QSlider>
#include "benchapp.h"
#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

// 1224 x 816: one megapixel, the 3 : 2 shape of the large one, so both
// reduce to the same preview size.
constexpr int kSmallWidth = 1224;
constexpr int kSmallHeight = 816;

struct Documents {
    QImage large;
    QImage small;
};

const Documents& documents()
{
    static const Documents* d = [] {
        auto* made = new Documents;
        made->large = BenchSupport::photoLikePicture();
        made->small = made->large.scaled(kSmallWidth, kSmallHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return made;
    }();
    return *d;
}

const QImage& document(const benchmark::State& state)
{
    return state.range(0) == 24 ? documents().large : documents().small;
}

winImageViewer& mainWindow()
{
    return *winImageViewer::instance();
}

// Each dialog with the slider that steps and the two values it steps between.
struct Blur {
    using Dialog = winBlur;
    static QSlider* slider(Dialog* d) { return d->slRadius; }
    static constexpr int kFrom = 99, kTo = 100; // the worst settings
    static constexpr const char* kItem = "ImageBlur";
    static void settings(winImageViewer& w) { w.radius = 100; }
    static RawBitmapPtr effect(const winImageViewer& w, const RawBitmap& s) { return KitEffects::blur(s, w.radius); }
};
struct Brightness {
    using Dialog = winBrightContrast;
    static QSlider* slider(Dialog* d) { return d->sldBrightness; }
    static constexpr int kFrom = 120, kTo = 121;
    static constexpr const char* kItem = "ImageBrightnessandContrast";
    static void settings(winImageViewer& w)
    {
        w.BrightnessValue = 121;
        w.ContrastValue = 0;
    }
    static RawBitmapPtr effect(const winImageViewer& w, const RawBitmap& s)
    {
        return KitEffects::brightnessContrast(s, w.BrightnessValue, w.ContrastValue);
    }
};
struct Contrast {
    using Dialog = winBrightContrast;
    static QSlider* slider(Dialog* d) { return d->sldContrast; }
    static constexpr int kFrom = -200, kTo = -201;
    static constexpr const char* kItem = "ImageBrightnessandContrast";
    static void settings(winImageViewer& w)
    {
        w.BrightnessValue = 0;
        w.ContrastValue = -201;
    }
    static RawBitmapPtr effect(const winImageViewer& w, const RawBitmap& s)
    {
        return KitEffects::brightnessContrast(s, w.BrightnessValue, w.ContrastValue);
    }
};
struct Gain {
    using Dialog = winGainBias;
    static QSlider* slider(Dialog* d) { return d->gainSlider; }
    static constexpr int kFrom = 73, kTo = 74;
    static constexpr const char* kItem = "ImageBiasGain";
    static void settings(winImageViewer& w)
    {
        w.GainValue = 74;
        w.BiasValue = 50;
    }
    static RawBitmapPtr effect(const winImageViewer& w, const RawBitmap& s)
    {
        return KitEffects::gainBias(s, w.GainValue, w.BiasValue);
    }
};

struct OilPaint {
    using Dialog = winOilPaint;
    static QSlider* slider(Dialog* d) { return d->sldSmoothness; }
    static constexpr int kFrom = 5, kTo = 4; // the heaviest settings: brush 5, smoothness 4
    static constexpr const char* kItem = "ImageOilPainting";
    static void settings(winImageViewer& w)
    {
        w.OilBrushSize = 5;
        w.OilSmoothness = 4;
    }
    static Dialog* prepared(Dialog* d)
    {
        d->sldBrushSize->setValue(5);
        return d;
    }
    static RawBitmapPtr effect(const winImageViewer& w, const RawBitmap& s)
    {
        return KitEffects::oilPaint(s, w.OilBrushSize, w.OilSmoothness);
    }
};

// The dialog opened on the document as its command opens it, but shown
// without a modal loop so the benchmark keeps the thread.
template <class D>
typename D::Dialog* opened(const QImage& picture)
{
    mainWindow().mypict = picture;
    auto* dialog = D::Dialog::instance();
    dialog->Event_Opening();
    dialog->show();
    QApplication::processEvents();
    return dialog;
}

// The repaint a step asked for, done as the event loop does it right after.
void processRepaint()
{
    QApplication::processEvents();
}

template <class D>
void Step(benchmark::State& state)
{
    auto* dialog = opened<D>(document(state));
    QSlider* slider = D::slider(dialog);
    bool up = true;
    for (auto _ : state) {
        slider->setValue(up ? D::kTo : D::kFrom);
        up = !up;
        processRepaint();
        benchmark::DoNotOptimize(dialog->Canvas2->picture().constBits());
    }
    state.counters["preview_px"] = dialog->Canvas2->picture().width() * dialog->Canvas2->picture().height();
    delete dialog;
}

// The opening's preview work: the reduced copy, its bitmap and the first Modify.
template <class D>
void Opening(benchmark::State& state)
{
    auto* dialog = opened<D>(document(state));
    const QImage& picture = document(state);
    for (auto _ : state) {
        dialog->SetPicture(picture);
        benchmark::DoNotOptimize(dialog->Canvas2->picture().constBits());
    }
    delete dialog;
}

// The whole menu command on the full-size document at the step's settings,
// the dialog answered OK at once.
template <class D>
void Command(benchmark::State& state)
{
    winImageViewer& w = mainWindow();
    w.mypict = document(state);
    w.recordPictureSize();
    w.ImageIsLoaded();
    setParameterDialogObserver([](winImageViewer& window, ParameterDialog) {
        D::settings(window);
        window.ModalResult = 1;
    });
    for (auto _ : state) {
        state.PauseTiming();
        w.mypict = document(state);
        w.UndoMypict = QImage();
        state.ResumeTiming();
        w.menuItem(QString::fromLatin1(D::kItem))->trigger();
        benchmark::DoNotOptimize(w.mypict.constBits());
    }
    setParameterDialogObserver({});
}

// The command's pixel work alone: the full-size picture into a bitmap, the
// effect on every core, and back into a picture.
template <class D>
void Effect(benchmark::State& state)
{
    winImageViewer& w = mainWindow();
    D::settings(w);
    for (auto _ : state) {
        const RawBitmapPtr source = RawBitmapConverter::FromPicture(document(state));
        QImage out = RawBitmapConverter::ToPicture(D::effect(w, *source));
        benchmark::DoNotOptimize(out.constBits());
    }
}

// The oil paint step at brush 5: the brush slider is set before the timing.
void Step_OilPaint(benchmark::State& state)
{
    auto* dialog = OilPaint::prepared(opened<OilPaint>(document(state)));
    QSlider* slider = OilPaint::slider(dialog);
    bool up = true;
    for (auto _ : state) {
        slider->setValue(up ? OilPaint::kTo : OilPaint::kFrom);
        up = !up;
        processRepaint();
        benchmark::DoNotOptimize(dialog->Canvas2->picture().constBits());
    }
    state.counters["preview_px"] = dialog->Canvas2->picture().width() * dialog->Canvas2->picture().height();
    delete dialog;
}

void Fit(benchmark::State& state)
{
    for (auto _ : state) {
        QImage copy = PreviewFit::fittedCopy(document(state), QSize(320, 283));
        benchmark::DoNotOptimize(copy.constBits());
    }
}

// Medians of five repetitions: one run on a shared machine says little.
#define DIALOG_BENCH(fn)                                                                                    \
    BENCHMARK(fn)->Arg(24)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5) \
        ->ReportAggregatesOnly(true)

DIALOG_BENCH(Step<Blur>)->Name("Step_Blur");
DIALOG_BENCH(Step<Brightness>)->Name("Step_Brightness");
DIALOG_BENCH(Step<Contrast>)->Name("Step_Contrast");
DIALOG_BENCH(Step<Gain>)->Name("Step_Gain");
DIALOG_BENCH(Opening<Blur>)->Name("Opening_Blur");
DIALOG_BENCH(Opening<Brightness>)->Name("Opening_BrightContrast");
DIALOG_BENCH(Opening<Gain>)->Name("Opening_Gain");
DIALOG_BENCH(Fit)->Name("Fit");
DIALOG_BENCH(Effect<Blur>)->Name("Effect_Blur");
DIALOG_BENCH(Effect<Brightness>)->Name("Effect_Brightness");
DIALOG_BENCH(Effect<Contrast>)->Name("Effect_Contrast");
DIALOG_BENCH(Effect<Gain>)->Name("Effect_Gain");
DIALOG_BENCH(Command<Blur>)->Name("Command_Blur");
DIALOG_BENCH(Command<Brightness>)->Name("Command_Brightness");
DIALOG_BENCH(Command<Contrast>)->Name("Command_Contrast");
DIALOG_BENCH(Command<Gain>)->Name("Command_Gain");

// ---- Levels ----
// Targets: one drag step (range event, level boxes, the display copy mapped,
// a repaint asked for) at most 2 ms and within 1.2x between the documents;
// the opening within 1.5x and OK within 1.2x of one bare full-size levels
// pass with its conversion to a picture.

winHistogram* openedLevels(const QImage& picture)
{
    mainWindow().mypict = picture;
    auto* dialog = winHistogram::instance();
    dialog->Event_Opening();
    dialog->show();
    QApplication::processEvents();
    return dialog;
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Live preview on: each step moves the input maximum by one level.
void LevelsStep(benchmark::State& state)
{
    winHistogram* dialog = openedLevels(document(state));
    HistogramControl* histo = dialog->histo;
    const int y = histo->height() - 66;
    sendMouse(histo, QEvent::MouseButtonPress, QPoint(265, y));
    bool left = true;
    for (auto _ : state) {
        sendMouse(histo, QEvent::MouseMove, QPoint(left ? 215 : 216, y));
        left = !left;
        processRepaint();
        benchmark::DoNotOptimize(dialog->displayed().constBits());
    }
    sendMouse(histo, QEvent::MouseButtonRelease, QPoint(216, y));
    delete dialog;
}

void LevelsOpening(benchmark::State& state)
{
    mainWindow().mypict = document(state);
    for (auto _ : state) {
        auto* dialog = winHistogram::instance();
        dialog->Event_Opening();
        benchmark::DoNotOptimize(dialog->displayed().constBits());
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
}

void LevelsOK(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        winHistogram* dialog = openedLevels(document(state));
        state.ResumeTiming();
        dialog->btnOK_Pressed();
        benchmark::DoNotOptimize(mainWindow().HistoResult.constBits());
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
}

// The reference: one full-size levels pass and its conversion to a picture.
void LevelsPass(benchmark::State& state)
{
    const RawBitmapPtr source = RawBitmapConverter::FromPicture(document(state));
    LevelsEffectRaw levels;
    levels.InRangeRed()->Maximum = 200;
    for (auto _ : state) {
        QImage out = RawBitmapConverter::ToPicture(levels.Apply(*source), false);
        benchmark::DoNotOptimize(out.constBits());
    }
}

void LevelsHistograms(benchmark::State& state)
{
    const RawBitmapPtr source = RawBitmapConverter::FromPicture(document(state));
    for (auto _ : state) {
        LevelsEffectRaw levels;
        levels.CreateHistograms(*source);
        benchmark::DoNotOptimize(levels.RGBHistogram().get());
    }
}

DIALOG_BENCH(LevelsStep)->Name("Levels_Step");
DIALOG_BENCH(LevelsOpening)->Name("Levels_Opening");
DIALOG_BENCH(LevelsOK)->Name("Levels_OK");
DIALOG_BENCH(LevelsPass)->Name("Levels_Pass");
DIALOG_BENCH(LevelsHistograms)->Name("Levels_Histograms");

void printLevels(const std::map<std::string, double>& m)
{
    auto at = [&m](const std::string& name, int megapixels) {
        return BenchSupport::find(m, name + "/" + std::to_string(megapixels));
    };
    const double large = at("Levels_Step", 24), small = at("Levels_Step", 1);
    const double pass = at("Levels_Pass", 24), open = at("Levels_Opening", 24), ok = at("Levels_OK", 24);
    if (large > 0 && small > 0) {
        const double ratio = large / small;
        std::printf("Levels drag step: 24 MP %.3f ms, 1 MP %.3f ms, 24 / 1 %.2f: %s (<= 2 ms, 1.2x)\n", large, small,
                    ratio, large <= 2.0 && ratio <= 1.2 && ratio >= 1 / 1.2 ? "met" : "MISSED");
    }
    if (pass > 0 && open > 0 && ok > 0)
        std::printf("Levels 24 MP: pass %.1f ms, histograms %.1f ms, opening %.1f ms (%.2fx: %s, <= 1.5x), "
                    "OK %.1f ms (%.2fx: %s, <= 1.2x)\n",
                    pass, at("Levels_Histograms", 24), open, open / pass, open <= 1.5 * pass ? "met" : "MISSED", ok,
                    ok / pass, ok <= 1.2 * pass ? "met" : "MISSED");
}

// The convolution and sepia dialogs step like the others; the matrix
// dialog's Run (transfer, one full-size pass, the first paint of the
// preview) beside the bare kit pass and GraphicsMagick's 5 x 5 convolve.
struct Convolution {
    using Dialog = winConvolutionFilter;
    static QSlider* slider(Dialog* d)
    {
        d->cmbConvolutionType->setCurrentIndex(0); // "Smooth": the weight counts
        return d->slSmoothWeight;
    }
    static constexpr int kFrom = 29, kTo = 30;
    static constexpr const char* kItem = "ImageConvolutionFilter";
    static void settings(winImageViewer& w)
    {
        w.ConvolutionType = 0;
        w.ConvolutionSmoothWeight = 30;
    }
    static RawBitmapPtr effect(const winImageViewer& w, const RawBitmap& s)
    {
        return KitEffects::convolution(s, w.ConvolutionType, w.ConvolutionSmoothWeight);
    }
};
struct Sepia {
    using Dialog = winSepia;
    static QSlider* slider(Dialog* d) { return d->Slider1; }
    static constexpr int kFrom = 299, kTo = 300;
    static constexpr const char* kItem = "ImageSepia";
    static void settings(winImageViewer& w) { w.SepiaLevel = 300; }
    static RawBitmapPtr effect(const winImageViewer& w, const RawBitmap& s) { return KitEffects::sepia(s, w.SepiaLevel); }
};

DIALOG_BENCH(Step<Convolution>)->Name("Step_Convolution");
DIALOG_BENCH(Step<Sepia>)->Name("Step_Sepia");
DIALOG_BENCH(Effect<Convolution>)->Name("Effect_Convolution");
DIALOG_BENCH(Effect<Sepia>)->Name("Effect_Sepia");

winMatrix* openedMatrix(const QImage& picture)
{
    mainWindow().mypict = picture;
    auto* dialog = winMatrix::instance();
    dialog->Event_Opening();
    dialog->show();
    QApplication::processEvents();
    return dialog;
}

// Run as the user presses it, with the paint of the result it asks for.
void MatrixRun(benchmark::State& state)
{
    winMatrix* dialog = openedMatrix(document(state));
    for (auto _ : state) {
        dialog->btnRun->click();
        dialog->scr->repaint();
        benchmark::DoNotOptimize(dialog->shownPicture().constBits());
    }
    delete dialog;
}

// The kit's pass alone with the dialog's starting kernel: 5 taps, the other
// 20 left out (256).
void kitPass(benchmark::State& state, int otherTaps)
{
    PictureMatrixMBS p;
    p.SourcePicture = document(state);
    for (quint32 y = 0; y < 5; ++y)
        for (quint32 x = 0; x < 5; ++x)
            p.Matrix(x, y) = otherTaps;
    p.Matrix(2, 1) = p.Matrix(1, 2) = p.Matrix(3, 2) = p.Matrix(2, 3) = -1;
    p.Matrix(2, 2) = 5;
    for (auto _ : state) {
        p.Run();
        benchmark::DoNotOptimize(p.DestinationPicture.constBits());
    }
}

void MatrixKitPass(benchmark::State& state)
{
    kitPass(state, 256);
}

// The same weights with the other 20 taps in use at weight 0: all 25 taps
// computed, as GraphicsMagick computes them below.
void MatrixKitPass25(benchmark::State& state)
{
    kitPass(state, 0);
}

// GraphicsMagick's convolve with the same kernel as a full 5 x 5 matrix.
void MagickConvolve(benchmark::State& state)
{
    const Magick::Image source = MagickBridge::fromQImage(document(state));
    double kernel[25] = {};
    kernel[7] = kernel[11] = kernel[13] = kernel[17] = -1;
    kernel[12] = 5;
    for (auto _ : state) {
        Magick::Image image = source;
        image.convolve(5, kernel);
        benchmark::DoNotOptimize(image.getConstPixels(0, 0, 1, 1));
    }
}

// One repaint of the preview showing a full-size result.
void MatrixRepaint(benchmark::State& state)
{
    winMatrix* dialog = openedMatrix(document(state));
    dialog->btnRun->click();
    for (auto _ : state) {
        dialog->scr->repaint();
        benchmark::DoNotOptimize(dialog->shownPicture().constBits());
    }
    delete dialog;
}

DIALOG_BENCH(MatrixRun)->Name("Matrix_Run");
DIALOG_BENCH(MatrixKitPass)->Name("Matrix_KitPass");
DIALOG_BENCH(MatrixKitPass25)->Name("Matrix_KitPass25");
DIALOG_BENCH(MagickConvolve)->Name("Matrix_MagickConvolve");
DIALOG_BENCH(MatrixRepaint)->Name("Matrix_Repaint");

void printMatrixComparison(const std::map<std::string, double>& m)
{
    auto at = [&m](const std::string& name, int megapixels) {
        return BenchSupport::find(m, name + "/" + std::to_string(megapixels));
    };
    for (const char* step : {"Convolution", "Sepia"}) {
        const double large = at(std::string("Step_") + step, 24), small = at(std::string("Step_") + step, 1);
        if (large <= 0 || small <= 0)
            continue;
        const double ratio = large / small;
        const bool met = large <= 5.0 && ratio <= 1.2 && ratio >= 1 / 1.2;
        std::printf("%-11s %10.3f %9.3f %7.2f %14s  24 MP effect %.1f ms\n", step, large, small, ratio,
                    met ? "met" : "MISSED", at(std::string("Effect_") + step, 24));
    }
    const double run = at("Matrix_Run", 24), pass = at("Matrix_KitPass", 24), pass25 = at("Matrix_KitPass25", 24);
    const double magick = at("Matrix_MagickConvolve", 24), repaint = at("Matrix_Repaint", 24);
    if (run > 0 && pass > 0)
        std::printf("Matrix Run %.1f ms, kit pass %.1f ms (%.2fx, <= 1.2x %s)\n", run, pass, run / pass,
                    run / pass <= 1.2 ? "met" : "MISSED");
    // Like for like: both sides compute all 25 taps of the same kernel.
    if (pass25 > 0 && magick > 0)
        std::printf("GraphicsMagick convolve 5 x 5 %.1f ms, kit with the same 25 taps %.1f ms: kit %.1fx faster "
                    "(>= 3x %s; the dialog's 5 active taps %.1f ms)\n",
                    magick, pass25, magick / pass25, magick / pass25 >= 3 ? "met" : "MISSED", pass);
    if (repaint > 0)
        std::printf("Matrix preview repaint %.3f ms (<= 2 ms %s)\n", repaint, repaint <= 2.0 ? "met" : "MISSED");
}

// ---- The dialogs whose preview goes through the image library ----
//
// One slider step at the extreme settings (rotation 45 degrees; sharpen
// radius 5, sigma 2; bitone adaptive, 50 x 50): the copy into the library,
// the operation on one library thread and the copy back, on the dialog's
// preview copy. Targets: at most 15 ms, both documents within 1.2x.

struct Rotation {
    using Dialog = winFreeRotation;
    static QSlider* slider(Dialog* d) { return d->sldRotation; }
    static void prepare(Dialog*) {}
    static const QImage& picture(Dialog* d) { return d->processedPreview; }
    static constexpr int kFrom = 44, kTo = 45;
    static constexpr const char* kItem = "RotateFreeRotation";
    static void settings(winImageViewer& w) { w.Rotation = 45; }
};
struct Sharpen {
    using Dialog = winSharpen;
    static QSlider* slider(Dialog* d) { return d->radiusSlider; }
    static void prepare(Dialog* d) { d->sigmaSlider->setValue(200); }
    static const QImage& picture(Dialog* d) { return d->Canvas2->picture(); }
    static constexpr int kFrom = 499, kTo = 500;
    static constexpr const char* kItem = "ImageSharpen";
    static void settings(winImageViewer& w)
    {
        w.radius = 5.0;
        w.sigma = 2.0;
    }
};

// Adaptive, 50 x 50: the neighbourhood width steps.
struct Bitone {
    using Dialog = winBitoneThreshold;
    static QSlider* slider(Dialog* d) { return d->sldNaborhoodWidth; }
    static void prepare(Dialog* d)
    {
        d->ckbAdaptiveThreshhold->setChecked(true);
        d->sldNaborhoodHeight->setValue(50);
    }
    static const QImage& picture(Dialog* d) { return d->processedPreview; }
    static constexpr int kFrom = 49, kTo = 50;
    static constexpr const char* kItem = "ImageBitone";
    static void settings(winImageViewer& w)
    {
        w.BitoneBasic = true;
        w.AdaptiveThreshold = 20;
        w.AdaptiveThresholdWidth = 50;
        w.AdaptiveThresholdHeight = 50;
    }
};

template <class D>
void MagickStep(benchmark::State& state)
{
    auto* dialog = opened<D>(document(state));
    D::prepare(dialog);
    QSlider* slider = D::slider(dialog);
    bool up = true;
    for (auto _ : state) {
        slider->setValue(up ? D::kTo : D::kFrom);
        up = !up;
        processRepaint();
        benchmark::DoNotOptimize(D::picture(dialog).constBits());
    }
    state.counters["preview_px"] = D::picture(dialog).width() * D::picture(dialog).height();
    delete dialog;
}

DIALOG_BENCH(MagickStep<Rotation>)->Name("Step_Rotation");
DIALOG_BENCH(MagickStep<Sharpen>)->Name("Step_Sharpen");
DIALOG_BENCH(MagickStep<Bitone>)->Name("Step_Bitone");
// The full-size commands take seconds: fewer repetitions.
BENCHMARK(Command<Rotation>)->Name("Command_Rotation")->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(Command<Sharpen>)->Name("Command_Sharpen")->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(Command<Bitone>)->Name("Command_Bitone")->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void printMagickComparison(const std::map<std::string, double>& m)
{
    auto at = [&m](const std::string& name, int megapixels) {
        return BenchSupport::find(m, name + "/" + std::to_string(megapixels));
    };
    std::printf("\n%-11s %10s %9s %7s %15s %14s\n", "step", "24 MP ms", "1 MP ms", "24 / 1", "<= 15 ms, 1.2x",
                "24 MP command");
    for (const char* step : {"Rotation", "Sharpen", "Bitone"}) {
        const double large = at(std::string("Step_") + step, 24), small = at(std::string("Step_") + step, 1);
        const double command = at(std::string("Command_") + step, 24);
        if (large <= 0 || small <= 0)
            continue;
        const double ratio = large / small;
        const bool met = large <= 15.0 && ratio <= 1.2 && ratio >= 1 / 1.2;
        std::printf("%-11s %10.3f %9.3f %7.2f %15s %14.1f\n", step, large, small, ratio, met ? "met" : "MISSED",
                    command);
    }
}

DIALOG_BENCH(Step_OilPaint);
DIALOG_BENCH(Opening<OilPaint>)->Name("Opening_OilPaint");
DIALOG_BENCH(Effect<OilPaint>)->Name("Effect_OilPaint");
DIALOG_BENCH(Command<OilPaint>)->Name("Command_OilPaint");

// Target: a step at most 8 ms at brush 5, smoothness 4, and within 1.2x for both documents.
void printOilPaintComparison(const std::map<std::string, double>& m)
{
    auto at = [&m](const std::string& name, int megapixels) {
        return BenchSupport::find(m, name + "/" + std::to_string(megapixels));
    };
    const double large = at("Step_OilPaint", 24), small = at("Step_OilPaint", 1);
    if (large <= 0 || small <= 0)
        return;
    const double ratio = large / small;
    const bool met = large <= 8.0 && ratio <= 1.2 && ratio >= 1 / 1.2;
    std::printf("%-11s %10.3f %9.3f %7.2f %14s %10.2f %-6s %14.1f %14.1f   (oil paint: <= 8 ms, 1.2x)\n", "OilPaint",
                large, small, ratio, met ? "met" : "MISSED", at("Opening_OilPaint", 24), "",
                at("Effect_OilPaint", 24), at("Command_OilPaint", 24));
}

void printComparison(const std::map<std::string, double>& m)
{
    auto at = [&m](const std::string& name, int megapixels) {
        return BenchSupport::find(m, name + "/" + std::to_string(megapixels));
    };
    std::printf("\n%u hardware threads, load average %s (medians of five)\n", std::thread::hardware_concurrency(),
                BenchSupport::loadAverage().c_str());
    std::printf("%-11s %10s %9s %7s %14s %17s %14s %14s\n", "step", "24 MP ms", "1 MP ms", "24 / 1", "<= 5 ms, 1.2x",
                "opening 24 MP ms", "24 MP effect", "24 MP command");
    const std::pair<const char*, const char*> rows[] = {
        {"Blur", "Blur"}, {"Brightness", "BrightContrast"}, {"Contrast", "BrightContrast"}, {"Gain", "Gain"}};
    for (const auto& [step, opening] : rows) {
        const double large = at(std::string("Step_") + step, 24), small = at(std::string("Step_") + step, 1);
        const double open = at(std::string("Opening_") + opening, 24);
        const double effect = at(std::string("Effect_") + step, 24);
        const double command = at(std::string("Command_") + step, 24);
        if (large <= 0 || small <= 0)
            continue;
        const double ratio = large / small;
        const bool met = large <= 5.0 && ratio <= 1.2 && ratio >= 1 / 1.2;
        std::printf("%-11s %10.3f %9.3f %7.2f %14s %10.2f %-6s %14.1f %14.1f\n", step, large, small, ratio,
                    met ? "met" : "MISSED", open, open < 0 ? "" : open <= 10.0 ? "met" : "MISSED", effect, command);
    }
    const double fit = at("Fit", 24);
    if (fit > 0)
        std::printf("The reduced copy alone (24 MP to 320 x 213): %.2f ms\n", fit);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    MagickSetup::initialise();
    const int code = BenchSupport::runRecorded(argc, argv, [](const std::map<std::string, double>& m) {
        printComparison(m);
        printLevels(m);
        printMatrixComparison(m);
        printMagickComparison(m);
        printOilPaintComparison(m);
    });
    return code;
}
