// Loading a picture into the document.
#include "app/winimageviewer.h"

#include "app/filetypes.h"
#include "app/zelvinocr.h"
#include "canvas/customcanvas.h"
#include "platform/backgroundwork.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/imagelibrary.h"
#include "platform/ui.h"

#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QUrl>
#include <optional>

namespace {

// Who tells the user that the memory for a picture could not be had: the
// loader, or (after a drop) the drop handler, which has its own text for it.
enum class OutOfMemory { Report, Pass };

// Reads a picture file for the document. A failure is logged, the busy label
// hidden and the user told; the result is then empty.
std::optional<LoadedPicture> readPicture(winImageViewer* window, const QString& path,
                                                OutOfMemory outOfMemory = OutOfMemory::Report)
{
    try {
        // Decoded on the worker while the window is on the screen, so that it
        // paints meanwhile; before it shows (a picture named on the command
        // line) there is nothing to paint and start-up keeps its order.
        if (!window->isVisible())
            return ImageLibrary::instance().readFile(path);
        return BackgroundWork::run([&] { return ImageLibrary::instance().readFile(path); });
    } catch (const UserError& e) {
        window->WorkingOff();
        Ui::instance().message(e.message(), window);
    } catch (const std::bad_alloc&) {
        if (outOfMemory == OutOfMemory::Pass)
            throw;
        window->WorkingOff();
        qCWarning(lcDocument) << "Runtime error: out of memory";
        Ui::instance().message(QStringLiteral("Failed to load image."), window);
    } catch (const std::exception& e) {
        window->WorkingOff();
        qCWarning(lcDocument).noquote() << "Error opening file:" << e.what();
        Ui::instance().message(QStringLiteral("Failed to load image."), window);
    }
    return std::nullopt;
}

// The local file a command-line name stands for, or nothing for a URL: a
// scheme followed by "//" ("http://host/x.png"; "file://" gives its local
// file) or, when no file has that name, a scheme that never names a file
// ("data:", "mailto:"). "shot-12:30.png" and "C:x.png" are file names.
std::optional<QString> localFileName(const QString& argument)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(//)?"));
    const QRegularExpressionMatch match = scheme.match(argument);
    if (!match.hasMatch())
        return argument;
    const QString name = match.captured(1).toLower();
    const QUrl url(argument);
    if (match.capturedLength(2) > 0)
        return name == QLatin1String("file") && url.isLocalFile() ? std::optional(url.toLocalFile()) : std::nullopt;
    if (QFileInfo::exists(argument))
        return argument;
    if (name == QLatin1String("file") && url.isLocalFile())
        return url.toLocalFile(); // "file:/home/u/x.png"
    static const QStringList neverFiles = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                           QStringLiteral("data"), QStringLiteral("mailto")};
    if (neverFiles.contains(name))
        return std::nullopt;
    return argument;
}

} // namespace

void winImageViewer::setDocumentTitle(const QString& fileName)
{
    setWindowTitle(WindowTitles + QStringLiteral(" - Image Name = ") + fileName);
}

void winImageViewer::adoptPicture(const LoadedPicture& loaded, const QString& path, int firstZoom,
                                  bool takeFile)
{
    mypict = loaded.picture;
    ImageBitDepth = loaded.depth;
    PictureResolution = loaded.resolution;
    if (takeFile) {
        OriginalFile = path;
        OriginalFileNamedOnly = false;
    }
    setDocumentTitle(QFileInfo(path).fileName());
    recordPictureSize();
    if (firstZoom > 0)
        sldZoom->setValue(firstZoom);
    sldZoom->setValue(100);
    UpdateScrollbars();
    Canvas1->update();
    ImageIsLoaded();
}

void winImageViewer::pictureFromNoFile(const QString& namedPath)
{
    if (!namedPath.isEmpty()) {
        f = namedPath;
        OriginalFile = namedPath;
    }
    OriginalFileNamedOnly = true;
    PictureResolution = 0; // pixels from no file say nothing of paper
}

void winImageViewer::LoadingImage()
{
    f = Ui::instance().openFileName(this, QStringLiteral("Open"), QString(),
                                    fileDialogFilter({FileTypes1::LoadAll(), FileTypes1::AllFiles()}));
    if (f.isEmpty()) {
        WorkingOff();
        return;
    }
    const QString path = QFileInfo(f).absoluteFilePath();
    const std::optional<LoadedPicture> read = readPicture(this, path);
    if (!read)
        return;
    adoptPicture(*read, path, 80, true);
    WorkingOff();
}

void winImageViewer::ReloadImage()
{
    // A picture from no file has nothing to read back.
    if (OriginalFile.isEmpty() || OriginalFileNamedOnly) {
        WorkingOff();
        return;
    }
    const std::optional<LoadedPicture> read = readPicture(this, OriginalFile);
    if (!read)
        return;
    adoptPicture(*read, OriginalFile, 101, false);
    WorkingOff();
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
    const std::optional<QString> local = localFileName(argument);
    if (!local) {
        qCWarning(lcDocument).noquote() << "Error opening file: not a local file:" << argument;
        Ui::instance().message(QStringLiteral("Failed to load image."), this);
        return;
    }
    const QFileInfo given(*local);
    // A link opens (and later saves) the picture it points to, under that name.
    const QString path = given.canonicalFilePath().isEmpty() ? given.absoluteFilePath() : given.canonicalFilePath();

    WorkingOn();
    const std::optional<LoadedPicture> read = readPicture(this, path);
    if (!read)
        return;
    adoptPicture(*read, path, 101, true);
    WorkingOff();
}

void winImageViewer::DropLoadingImage()
{
    if (f.isEmpty()) {
        WorkingOff();
        return;
    }
    // f is an absolute local path: the drop handler lets no URL through.
    const QString path = f;
    const std::optional<LoadedPicture> read = readPicture(this, path, OutOfMemory::Pass);
    if (!read)
        return;
    adoptPicture(*read, path, 0, true);
    WorkingOff();
}
