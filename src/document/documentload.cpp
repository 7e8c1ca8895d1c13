// Loading a picture into the document.
#include "app/winimageviewer.h"

#include "app/zelvinocr.h"
#include "canvas/customcanvas.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/magickbridge.h"
#include "platform/ui.h"

#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QUrl>

void winImageViewer::setDocumentTitle(const QString& fileName)
{
    setWindowTitle(WindowTitles + QStringLiteral(" - Image Name = ") + fileName);
}

void winImageViewer::CommandLineLoad()
{
    const QStringList& arguments = App()->documentArguments;
    if (arguments.isEmpty())
        return;
    const QString argument = arguments.first();
    if (argument.isEmpty()) {
        qCInfo(lcDocument) << "No file path provided in command line arguments";
        return;
    }
    // Only a local file is opened; a URL is never handed to the image library.
    const QUrl url(argument);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 && !url.isLocalFile()) {
        qCWarning(lcDocument).noquote() << "Error opening file: not a local file:" << argument;
        Ui::instance().message(QStringLiteral("Failed to load image."), this);
        return;
    }
    const QString path = url.isLocalFile() ? url.toLocalFile() : QFileInfo(argument).absoluteFilePath();

    WorkingOn();
    MagickBridge::Loaded loaded;
    try {
        loaded = MagickBridge::readFile(path);
    } catch (const UserError& e) {
        WorkingOff();
        Ui::instance().message(e.message(), this);
        return;
    } catch (const std::bad_alloc&) {
        WorkingOff();
        qCWarning(lcDocument) << "Runtime error: out of memory";
        Ui::instance().message(QStringLiteral("Failed to load image."), this);
        return;
    } catch (const std::exception& e) {
        WorkingOff();
        qCWarning(lcDocument).noquote() << "Error opening file:" << e.what();
        Ui::instance().message(QStringLiteral("Failed to load image."), this);
        return;
    }
    mypict = loaded.picture;
    ImageBitDepth = loaded.depth;
    OriginalFile = path;
    ImageWidth = mypict.width();
    ImageHeight = mypict.height();
    setDocumentTitle(QFileInfo(path).fileName());
    lblHeightWidth->setText(sizeText(mypict.width(), mypict.height()));
    sldZoom->setValue(101);
    sldZoom->setValue(100);
    UpdateScrollbars();
    Canvas1->update();
    ImageIsLoaded();
    WorkingOff();
}
