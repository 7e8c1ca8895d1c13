// The program as main() starts it, with a picture named on the command line:
// once the picture shows, tells on standard output what the document holds
// (its size and its pixels' digest), the window's title, the view's zoom and
// whether the image library's module is loaded, then ends as File > Exit
// ends it.
#include "driverstart.h"

#include "canvas/customcanvas.h"

#include <QAction>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    return runProgramThen(argc, argv, [](winImageViewer* main) {
        const QImage document = main->mypict;
        std::printf("document %dx%d %s\n", document.width(), document.height(), qPrintable(pixelDigest(document)));
        std::printf("title %s\n", qPrintable(main->windowTitle()));
        std::printf("zoom %g\n", main->Canvas1->ZoomFactor());
        QFile maps(QStringLiteral("/proc/self/maps"));
        const bool loaded = maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libzelvin-magick.so");
        std::printf("module %s\n", loaded ? "loaded" : "not loaded");
        std::fflush(stdout);
        main->FileQuit()->trigger();
    });
}
