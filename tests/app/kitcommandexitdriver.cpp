// The program as main() starts it, with a picture named on the command line:
// Image > Histogram Stretch, whose work the kit splits over its helper
// threads, then the main window closed as a window manager's close box does.
// The program then ends as a close ends it, the helpers still there.
#include "driverstart.h"
#include "platform/backgroundwork.h"

#include <QAction>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    return runProgramThen(argc, argv, [](winImageViewer* main) {
        const QImage before = main->mypict;
        main->ImageEqualize()->trigger();
        std::printf("stretched: %s\n", main->mypict != before ? "yes" : "no");
        std::fflush(stdout);
        main->windowHandle()->close();
    });
}
