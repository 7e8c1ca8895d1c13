// The program as main() starts it, with a picture named on the command line:
// Image > Histogram Stretch, whose work the kit splits over its helper
// threads, then the main window closed as a window manager's close box does.
// The program then ends as a close ends it, the helpers still there.
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "platform/backgroundwork.h"
#include "platform/scriptedui.h"

#include <QAction>
#include <QTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    ZelvinOCR app(argc, argv);
    app.documentArguments = app.arguments().mid(1);
    Ui::install(std::make_unique<ScriptedUi>());

    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [poll] {
        winImageViewer* main = SharedInstance<winImageViewer>::existing();
        if (!main || !main->isVisible() || main->mypict.isNull() || BackgroundWork::busy())
            return;
        poll->stop();
        const QImage before = main->mypict;
        main->ImageEqualize()->trigger();
        std::printf("stretched: %s\n", main->mypict != before ? "yes" : "no");
        std::fflush(stdout);
        main->windowHandle()->close();
    });
    poll->start(10);
    return Startup::_Main(app, argv[0]);
}
