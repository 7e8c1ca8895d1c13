// The program as main() starts it, with a picture named on the command line,
// driven as a user would: OCR > English, then File > Exit with the result
// window still open. It prints what it saw on stdout; the test reads stderr.
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "ocr/windowocr.h"
#include "platform/scriptedui.h"

#include <QAction>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    ZelvinOCR app(argc, argv);
    app.documentArguments = app.arguments().mid(1);
    auto scripted = std::make_unique<ScriptedUi>();
    ScriptedUi* ui = scripted.get();
    Ui::install(std::move(scripted));

    // Runs once the event loop is up, after start-up has opened the main window.
    QTimer::singleShot(0, &app, [ui] {
        winImageViewer* main = winImageViewer::instance();
        main->DoOcrEnglish(1)->trigger();
        int open = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<WindowOCR*>(widget) && widget->isVisible())
                ++open;
        }
        std::printf("result windows: %d\n", open);
        std::printf("text: %s\n", qPrintable(App()->RecognisedString.simplified()));
        for (const QString& message : ui->messages)
            std::printf("message: %s\n", qPrintable(message));
        std::fflush(stdout);
        main->FileQuit()->trigger();
    });
    return Startup::_Main(app, argv[0]);
}
