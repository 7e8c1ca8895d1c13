#include "testsupport.h"

#include "app/startup.h"
#include "app/winimageviewer.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace TestSupport {
namespace {
ScriptedUi* g_ui = nullptr;
}

bool busyLabelShows()
{
    const winImageViewer* w = SharedInstance<winImageViewer>::existing();
    return w && w->lblWorking->isVisible();
}

ScriptedUi& ui()
{
    return *g_ui;
}

void resetUi()
{
    *g_ui = ScriptedUi();
}

winImageViewer* freshMainWindow(const QStringList& arguments)
{
    // Deleted, not closed: closing the main window ends the program's event
    // loop, and a pending exit would make every later modal dialog return at once.
    delete SharedInstance<winImageViewer>::existing();
    App()->documentArguments = arguments;
    return winImageViewer::instance();
}

winImageViewer* windowWith(const QImage& picture)
{
    winImageViewer* w = freshMainWindow();
    w->mypict = picture;
    w->recordPictureSize();
    w->ImageIsLoaded();
    w->UpdateScrollbars();
    return w;
}

QImage filled(int width, int height, QRgb color)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

QImage coordinatePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x % 256, x / 256, y % 256));
    return picture;
}

QImage pattern(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    quint32 seed = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb((x * 37 + (seed >> 27)) % 256, (y * 53 + (seed >> 25)) % 256,
                                        (x * y + (seed >> 28)) % 256));
        }
    }
    return picture;
}

QByteArray encoded(const QImage& picture, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format, quality))
        qFatal("cannot encode test picture as %s", format);
    return bytes;
}

QString writePicture(const QString& path, const QImage& picture)
{
    if (!picture.save(path))
        qFatal("cannot write test picture %s", qPrintable(path));
    return path;
}

int run(int argc, char** argv, QObject* test)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZelvinOCR app(argc, argv);
    auto scripted = std::make_unique<ScriptedUi>();
    g_ui = scripted.get();
    Ui::install(std::move(scripted));
    Startup::_EarlyStartup(app, argv[0]);
    const int rc = QTest::qExec(test, argc, argv);
    if (winImageViewer* window = SharedInstance<winImageViewer>::existing())
        delete window;
    return rc;
}

QStringList menuOutline(QMenuBar* bar)
{
    QStringList lines;
    for (QAction* menuAction : bar->actions()) {
        lines << menuAction->objectName() + " " + menuAction->text();
        for (QAction* item : menuAction->menu()->actions()) {
            QString line = "  " + item->objectName() + " " + (item->isSeparator() ? "-" : item->text());
            if (!item->shortcut().isEmpty())
                line += " " + item->shortcut().toString(QKeySequence::PortableText);
            if (!item->isVisible())
                line += " hidden";
            lines << line;
        }
    }
    return lines;
}

} // namespace TestSupport
