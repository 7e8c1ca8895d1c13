// The program as main() starts it, with the first picture named on the
// command line: Read Barcodes is chosen on it, the reader process is killed
// while it waits, Read Barcodes is chosen again, then once more on the
// second picture (one the library dies on in its first read). After each
// read it prints the codes found and the reader's process id; at the end the
// messages shown, and the main window is closed, as a user ends the program.
#include "app/startup.h"
#include "processstate.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "barcode/barcodereader.h"
#include "barcode/winbarcode.h"
#include "platform/backgroundwork.h"
#include "platform/scriptedui.h"

#include <QAction>
#include <QFile>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

void readAndTell(winImageViewer* main)
{
    delete winBarcode::existing();
    main->menuItem(QStringLiteral("ImageInfoReadBarcodes"))->trigger();
    QStringList texts;
    if (winBarcode* window = winBarcode::existing())
        for (const DecodedCode& code : window->codes())
            texts << code.text;
    texts.sort();
    std::printf("read: %s\nreader: %lld\n", qPrintable(texts.join(QLatin1Char('|'))),
                static_cast<long long>(BarcodeReader::readerProcessId()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    ZelvinOCR app(argc, argv);
    app.documentArguments = app.arguments().mid(1, 1);
    const QString second = app.arguments().value(2);
    auto scripted = std::make_unique<ScriptedUi>();
    ScriptedUi* ui = scripted.get();
    Ui::install(std::move(scripted));

    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [poll, ui, second] {
        winImageViewer* main = SharedInstance<winImageViewer>::existing();
        if (!main || !main->isVisible() || main->mypict.isNull() || BackgroundWork::busy())
            return;
        poll->stop();
        readAndTell(main);
        const qint64 reader = BarcodeReader::readerProcessId();
        // Never 0: kill() would take the whole process group.
        if (reader > 0)
            ::kill(pid_t(reader), SIGKILL);
        for (int i = 0; i < 500 && !processDead(reader); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        readAndTell(main);
        main->mypict = QImage(second).convertToFormat(QImage::Format_ARGB32);
        readAndTell(main);
        std::printf("messages: %s\n", qPrintable(ui->messages.join(QLatin1Char('|'))));
        std::fflush(stdout);
        delete winBarcode::existing();
        main->windowHandle()->close();
    });
    poll->start(10);
    return Startup::_Main(app, argv[0]);
}
