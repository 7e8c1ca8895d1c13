#pragma once
#include <functional>

class winImageViewer;

// The parameter dialogs of the image operations. Each writes its parameters
// into the main window's properties and its answer into ModalResult (1 OK,
// 0 Cancel) before it returns.
enum class ParameterDialog {
    Blur,
    BrightContrast,
    GainBias,
    FreeRotation,
    Sharpen,
    BitoneThreshold,
    Resize,
    BorderSettings,
    OilPaint,
    ConvolutionFilter,
    Sepia,
    Matrix,
    Histogram,
    Posterize,
    AWB,
    ColorPencil,
    EncryptSteganography, // its OK makes the picture with the hidden message mypict
};

// The dialog step of an image command: sets ModalResult to 0, shows the
// dialog modally and returns when it has closed.
void showParameterDialog(winImageViewer& window, ParameterDialog dialog);

// Tests stand in for the user here: while an observer is installed it answers
// in place of the dialog, which does not open (the observer may write the
// parameters and ModalResult). Empty: none.
void setParameterDialogObserver(std::function<void(winImageViewer&, ParameterDialog)> observer);
