// The program as main() starts it, driven as a user would: File > "Scan Image
// (WIA)", Scan in the scan window and in the scanner dialog (SANE as the test
// set it up), then OK when the argument is "adopt"; else the scan window
// stays up with its scan. It prints "scanned WxH" once there and waits.
#include "acquire/winscanacquire.h"
#include "acquire/winscanwindows.h"
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "platform/scriptedui.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <dlfcn.h>

namespace {

void report(const QSize& size, const ScriptedUi& ui)
{
    std::printf("scanned %dx%d\n", size.width(), size.height());
    for (const QString& message : ui.messages)
        std::printf("message: %s\n", qPrintable(message));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The test backend stays loaded after sane_exit, so that a leak checker
    // can still name what it allocated.
    dlopen(SANE_TEST_BACKEND, RTLD_LAZY | RTLD_NODELETE);
    ZelvinOCR app(argc, argv);
    const bool adopt = app.arguments().value(1) == QLatin1String("adopt");
    auto scripted = std::make_unique<ScriptedUi>();
    ScriptedUi* ui = scripted.get();
    Ui::install(std::move(scripted));

    // Runs once the event loop is up, after start-up has opened the main window.
    QTimer::singleShot(0, &app, [ui, adopt, &app] {
        QTimer::singleShot(0, &app, [ui, adopt] {
            auto* window = qobject_cast<winScanWindows*>(QApplication::activeModalWidget());
            if (!window) {
                std::printf("no scan window\n");
                std::fflush(stdout);
                return;
            }
            QTimer::singleShot(0, window, [] {
                if (auto* dialog = qobject_cast<winScanAcquire*>(QApplication::activeModalWidget()))
                    dialog->btnScan->click();
            });
            window->btnScan->click(); // back once the scanner dialog has closed
            if (adopt)
                window->btnOK->click();
            else
                report(window->pic.size(), *ui);
        });
        winImageViewer* main = winImageViewer::instance();
        main->FileScanImageWindows()->trigger();
        if (adopt)
            report(main->mypict.size(), *ui);
    });
    return Startup::_Main(app, argv[0]);
}
