// The program as main() starts it, with a picture named on the command line:
// Image Mod Tools > Despeckle Large > Level 4 is chosen and, while its work
// runs, the main window is closed through the window system, as a window
// manager's close box does. The program then ends as a close ends it.
#include "driverstart.h"
#include "platform/backgroundwork.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    return runProgramThen(argc, argv, [](winImageViewer* main) {
        // Timers go on while the work runs: this one fires during it.
        QTimer::singleShot(0, main, [main] {
            std::printf("closed during the work: %s\n", BackgroundWork::busy() ? "yes" : "no");
            std::fflush(stdout);
            main->windowHandle()->close();
        });
        // Chosen with a click in its menu, whose code goes on after the command.
        QMenu* menu = main->ImageDespeckleLarge()->menu<QMenu*>();
        menu->popup(main->mapToGlobal(QPoint(40, 40)));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(main->DespeckleLargeLevel4()).center());
    });
}
