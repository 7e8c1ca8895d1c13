#include "app/startup.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "platform/deferredicons.h"
#include "platform/errorboundary.h"
#include "platform/logging.h"
#include "platform/magicksetup.h"
#include "platform/programexit.h"
#include "platform/tempfolder.h"
#include "platform/terminationsignals.h"
#include "platform/ui.h"

namespace Startup {

void _InitFileTypes()
{
    FileTypes1::_Initialize();
    FileTypeGroup1::_Initialize();
}

void _NewAppInstance(ZelvinOCR& app)
{
    app._x_SetVersionData(3, 5, 0, 0, 3, QStringLiteral("Zelvin Software"),
                          QStringLiteral("3.5.0.0"), QStringLiteral("Zelvin OCR"));
}

void _EarlyStartup(ZelvinOCR& app, const char* argv0)
{
    _InitFileTypes();
    _NewAppInstance(app);
    DeferredIconStyle::install();
    MagickSetup::prepare(argv0);
    TempFolder::holdToolkitSettings();
}

void _MakeDefaultView()
{
    winImageViewer::instance();
}

int _Main(ZelvinOCR& app, const char* argv0)
{
    // Before the image library starts: it sets its own handlers (which end
    // the process at once) only for signals that have none.
    TerminationSignals::install();
    try {
        _EarlyStartup(app, argv0);
        _MakeDefaultView();
    } catch (...) {
        // A failed start-up leaves no window to work in: say why and stop.
        const QString message = ErrorBoundary::describeCurrentException(
            QStringLiteral("Zelvin OCR could not start: "));
        qCCritical(lcApp).noquote() << message;
        // A window whose Opening failed halfway is not left behind.
        delete SharedInstance<winImageViewer>::existing();
        Ui::instance().message(message);
        return 1;
    }
    // Ended during start-up (a signal, File > Exit, the window closed while
    // the command-line picture loaded): the loop forgets a request made
    // before it runs, so it is made again from inside, and the program ends
    // the way every exit does.
    if (const std::optional<int> code = ProgramExit::takeRequest())
        QMetaObject::invokeMethod(&app, [c = *code] { ProgramExit::request(c); }, Qt::QueuedConnection);
    const int code = app.exec();
    ProgramExit::takeRequest();
    return code;
}

} // namespace Startup
