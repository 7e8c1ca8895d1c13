#pragma once
// The program as main() starts it, for the benchmarks that drive its windows.
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "platform/imagelibrary.h"
#include "platform/sharedinstance.h"

namespace BenchSupport {

// Offscreen unless the environment names a platform; the main window goes
// with the application. A benchmark that calls the image library's code
// directly has the library set up first, as its module's first load sets it up.
class BenchApp {
public:
    BenchApp(int& argc, char** argv) : m_app((offscreenUnlessNamed(), argc), argv)
    {
        Startup::_EarlyStartup(m_app, argv[0]);
#ifdef ZELVIN_CALLS_IMAGE_LIBRARY
        ImageLibrary::instance();
#endif
    }
    ~BenchApp() { delete SharedInstance<winImageViewer>::existing(); }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

private:
    static void offscreenUnlessNamed()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    ZelvinOCR m_app;
};

} // namespace BenchSupport
