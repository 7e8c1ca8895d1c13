/*
 * Runs the dialog step of an image command: one call clears the window's ModalResult, lets the
 * user or an installed observer answer, and returns. The answer does not come back as a return
 * value; it is left in the window's ModalResult and parameter properties. An installed observer is
 * asked first, and a switch picks the dialog's own show function when there is none. The observer
 * is the one piece of state kept here, and it stays in force for later calls until it is replaced.
 */
#include "imageops/parameterdialogs.h"

#include "app/winimageviewer.h"
#include "dialogs/winblur.h"
#include "dialogs/winbitonethreshold.h"
#include "dialogs/winbrightcontrast.h"
#include "dialogs/winfreerotation.h"
#include "dialogs/winsharpen.h"
#include "dialogs/wingainbias.h"
#include "dialogs/winposterize.h"
#include "dialogs/winawb.h"
#include "dialogs/wincolorpencil.h"
#include "dialogs/winhistogram.h"
#include "dialogs/winconvolutionfilter.h"
#include "dialogs/winsepia.h"
#include "dialogs/winmatrix.h"
#include "dialogs/winbordersettings.h"
#include "dialogs/winoilpaint.h"
#include "dialogs/winresize.h"
#include "stego/winencryptsteganography.h"

namespace {

// Hands out a reference, so the setter assigns to the same object that the dialog step tests and
// calls.
std::function<void(winImageViewer&, ParameterDialog)>& observer()
{
    // Built on the first call, so it exists however early the setter runs. It starts empty, which
    // leaves the real dialogs in use.
    static std::function<void(winImageViewer&, ParameterDialog)> o;
    return o;
}

// Each dialog shows modally (no parent) on its shared instance; it writes its
// parameters and ModalResult itself.
void showWinBlur(winImageViewer&) { winBlur::instance()->ShowModal(); }
// The parameter is unnamed because the body passes nothing on: the dialog is not told here which
// window asked.
void showWinBrightContrast(winImageViewer&) { winBrightContrast::instance()->ShowModal(); }
void showWinGainBias(winImageViewer&) { winGainBias::instance()->ShowModal(); }
void showWinConvolutionFilter(winImageViewer&) { winConvolutionFilter::instance()->ShowModal(); }
void showWinSepia(winImageViewer&) { winSepia::instance()->ShowModal(); }
void showWinMatrix(winImageViewer&) { winMatrix::instance()->ShowModal(); }
void showWinResize(winImageViewer&) { winResize::instance()->ShowModal(); }
void showWinBorderSettings(winImageViewer&) { winBorderSettings::instance()->ShowModal(); }
void showWinOilPaint(winImageViewer&) { winOilPaint::instance()->ShowModal(); }
void showWinHistogram(winImageViewer&) { winHistogram::instance()->ShowModal(); }
void showWinPosterize(winImageViewer&) { winPosterize::instance()->ShowModal(); }
void showWinAWB(winImageViewer&) { winAWB::instance()->ShowModal(); }
void showWinColorPencil(winImageViewer&) { winColorPencil::instance()->ShowModal(); }
void showWinEncryptSteganography(winImageViewer&) { winEncryptSteganography::instance()->ShowModal(); }

void showWinFreeRotation(winImageViewer&) { winFreeRotation::instance()->ShowModal(); }
void showWinSharpen(winImageViewer&) { winSharpen::instance()->ShowModal(); }
void showWinBitoneThreshold(winImageViewer&) { winBitoneThreshold::instance()->ShowModal(); }

} // namespace

// Replaces the observer set before; an empty function brings the real dialogs back.
void setParameterDialogObserver(std::function<void(winImageViewer&, ParameterDialog)> o)
{
    observer() = std::move(o);
}

void showParameterDialog(winImageViewer& window, ParameterDialog dialog)
{
    // Only this dialog's OK may apply the operation, never an earlier one's.
    window.ModalResult = 0;
    // A test's observer answers in place of the dialog.
    if (observer()) {
        // The first parentheses fetch the function, the second run it. ModalResult is already 0,
        // so an observer that leaves it alone answers Cancel.
        observer()(window, dialog);
        return;
    }
    // A value without a case opens nothing and leaves ModalResult at 0, which reads as Cancel. A
    // new dialog therefore needs its enumerator, a show function and a case here.
    switch (dialog) {
    case ParameterDialog::Blur: showWinBlur(window); break;
    case ParameterDialog::BrightContrast: showWinBrightContrast(window); break;
    case ParameterDialog::GainBias: showWinGainBias(window); break;
    case ParameterDialog::FreeRotation: showWinFreeRotation(window); break;
    case ParameterDialog::Sharpen: showWinSharpen(window); break;
    case ParameterDialog::BitoneThreshold: showWinBitoneThreshold(window); break;
    case ParameterDialog::Resize: showWinResize(window); break;
    case ParameterDialog::BorderSettings: showWinBorderSettings(window); break;
    case ParameterDialog::OilPaint: showWinOilPaint(window); break;
    case ParameterDialog::ConvolutionFilter: showWinConvolutionFilter(window); break;
    case ParameterDialog::Sepia: showWinSepia(window); break;
    case ParameterDialog::Matrix: showWinMatrix(window); break;
    case ParameterDialog::Histogram: showWinHistogram(window); break;
    case ParameterDialog::Posterize: showWinPosterize(window); break;
    case ParameterDialog::AWB: showWinAWB(window); break;
    case ParameterDialog::ColorPencil: showWinColorPencil(window); break;
    case ParameterDialog::EncryptSteganography: showWinEncryptSteganography(window); break;
    }
}
