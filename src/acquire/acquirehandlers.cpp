// The main window's acquisition commands: File > "Camera Capture" and
// File > "Scan Image (WIA)".
#include "app/winimageviewer.h"

#include "acquire/wincameracapture.h"
#include "acquire/winscanwindows.h"
#include "canvas/customcanvas.h"
#include "platform/backgroundwork.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/imagelibrary.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// Runs the camera window modally and takes its result from two members: ModalResult tells whether
// it was accepted, mypict holds the frame. The early returns call WorkingOff() too, to match the
// WorkingOn() at the start; a new way out has to do the same.
bool winImageViewer::_FileCameraCapture_Action()
{
    runCommand([this] {
        WorkingOn();
        // Taken before the window opens, ahead of anything that replaces the picture.
        takeUndoCopy();
        // The member keeps its value between windows, so it is cleared here; a window that sets
        // nothing then counts as cancelled.
        ModalResult = 0;
        winCameraCapture::instance()->ShowModal();
        if (ModalResult == 0) {
            WorkingOff();
            return;
        }
        // Accepting without a frame is possible, and the canvas must not be given a null picture.
        if (mypict.isNull()) {
            Ui::instance().message(QStringLiteral("No input image provided."), this);
            WorkingOff();
            return;
        }
        Canvas1->setPic(mypict);
        recordPictureSize();
        // A frame has no file: Save asks for a name, Reload has nothing to read.
        pictureFromNoFile();
        setDocumentTitle(QStringLiteral("Camera"));
        nameGivenSinceUndoCopy();
        ZoomNudge(101);
        UpdateScrollbars();
        Canvas1->update();
        ImageIsLoaded();
        WorkingOff();
    });
    return true;
}

bool winImageViewer::_FileScanImageWindows_Action()
{
    runCommand([this] {
        WorkingOn();
        takeUndoCopy();
        winScanWindows::instance()->ShowModal();
        if (ModalResult == 0) {
            WorkingOff();
            return;
        }
        // Copied, so that the reading and the deletion below use the same path even if fTemp
        // changes in between.
        const QString scanFile = fTemp;
        LoadedPicture read;
        try {
            // The captures are by reference, so run() has to finish before this scope ends; its
            // result is needed at once anyway.
            read = BackgroundWork::run([&] { return ImageLibrary::instance().readFile(scanFile); });
        } catch (const UserError& e) {
            // A UserError has a message fit to show as it is. Other exceptions go to the log in
            // detail and the user reads a general text. Both ways return before the deletion, so
            // the scanned file stays on disk.
            Ui::instance().message(e.message(), this);
            WorkingOff();
            return;
        } catch (const std::exception& e) {
            qCWarning(lcDocument).noquote() << "Error opening file:" << e.what();
            Ui::instance().message(QStringLiteral("Failed to load image."), this);
            WorkingOff();
            return;
        }
        // Named in Documents until saved; nothing is written there.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString named = QDir(documents).filePath(QStringLiteral("Scanned-Image.png"));
        adoptPicture(read, named, 101, false);
        pictureFromNoFile(named);
        nameGivenSinceUndoCopy();
        // Deleted only after the picture has been taken over. A file already gone is no error, and
        // a failed deletion is reported without giving up the picture.
        QFile file(scanFile);
        if (file.exists() && !file.remove())
            Ui::instance().message(QStringLiteral("Error deleting file: ") + file.errorString(), this);
        WorkingOff();
    });
    return true;
}
