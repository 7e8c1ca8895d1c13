// Menu handlers of the File, Edit and Annotation menus.
#include "app/winimageviewer.h"
#include "platform/programexit.h"

#include <QCoreApplication>

// WorkingOn() has no matching WorkingOff() here: LoadingImage() makes that call itself when the
// dialog is cancelled, when reading fails and after success. A new early return in it must do the
// same, or the busy state stays on.
bool winImageViewer::_FileLoad_Action()
{
    WorkingOn();
    LoadingImage();
    return true;
}

bool winImageViewer::_FileReload_Action()
{
    WorkingOn();
    ReloadImage();
    return true;
}

bool winImageViewer::_FileSave_Action()
{
    // Each way out of SavingImageToOriginal(), the detour through saveAs() included, ends the busy
    // state, so this handler only starts it.
    WorkingOn();
    SavingImageToOriginal();
    return true;
}

bool winImageViewer::_FileSaveAs_Action()
{
    WorkingOn();
    SavingImage();
    return true;
}

bool winImageViewer::_FileQuit_Action()
{
    ProgramExit::request(0);
    return true;
}

bool winImageViewer::_EditUndo_Action()
{
    // UndoLastChange() switches the busy state on and off by itself, unlike the load and save
    // methods.
    UndoLastChange();
    return true;
}

bool winImageViewer::_EditCopyImage_Action()
{
    CopyImageToClipboard();
    return true;
}

bool winImageViewer::_EditCopySelection_Action()
{
    CopySelectionToClipboard();
    return true;
}

bool winImageViewer::_EditCopy_Action()
{
    CopyWholePictureKeepingUndo();
    return true;
}

bool winImageViewer::_EditPaste_Action()
{
    PasteImage();
    return true;
}

bool winImageViewer::_EditPasteSelection_Action()
{
    PasteSelectionFromClipboard();
    return true;
}

bool winImageViewer::_EditCropToSelection_Action()
{
    WorkingOn();
    // CropToSelection() overwrites the document's picture and keeps no copy, so the undo copy has
    // to be taken first. It does not end the busy state either; the handler does both for it.
    takeUndoCopy();
    CropToSelection();
    WorkingOff();
    return true;
}

bool winImageViewer::_ColorRed_Action()
{
    // The text is only what the label shows. The drawing colour comes from the QColor alone, so
    // the two must be kept in step by hand.
    SetAnnotationColor(QColor(255, 0, 0), QStringLiteral("Red"));
    return true;
}

bool winImageViewer::_ColorBlue_Action()
{
    SetAnnotationColor(QColor(0, 0, 255), QStringLiteral("Blue"));
    return true;
}

bool winImageViewer::_ColorGreen_Action()
{
    SetAnnotationColor(QColor(0, 255, 0), QStringLiteral("Green"));
    return true;
}

bool winImageViewer::_ColorBlack_Action()
{
    SetAnnotationColor(QColor(0, 0, 0), QStringLiteral("Black"));
    return true;
}

bool winImageViewer::_ColorWhite_Action()
{
    SetAnnotationColor(QColor(255, 255, 255), QStringLiteral("White"));
    return true;
}

bool winImageViewer::_AnnotationRemoveProtractor_Action()
{
    RemoveProtractor();
    return true;
}

bool winImageViewer::_AnnotationRemoveRuler_Action()
{
    RemoveRuler();
    return true;
}
