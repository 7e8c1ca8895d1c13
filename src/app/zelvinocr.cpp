/*
 * Implements the application object that carries the program's version data, and the accessor
 * through which other code reaches it.
 */
#include "app/zelvinocr.h"

#include "platform/errors.h"
#include "platform/imagelibrary.h"

ZelvinOCR::ZelvinOCR(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

ZelvinOCR::~ZelvinOCR()
{
    // This body runs before the QApplication base is destroyed, so the application object still
    // exists during the wait.
    ImageLibrary::awaitPreload();
}

void ZelvinOCR::_x_SetVersionData(int major, int minor, int bug, int nonRelease, int stage,
                                  const QString& longVersion, const QString& shortVersion,
                                  const QString& packageInfo)
{
    MajorVersion = major;
    MinorVersion = minor;
    BugVersion = bug;
    NonReleaseVersion = nonRelease;
    StageCode = stage;
    LongVersion = longVersion;
    ShortVersion = shortVersion;
    PackageInfo = packageInfo;
    // Only the name: a display name would be appended to every window title.
    setApplicationName(packageInfo);
    setApplicationVersion(shortVersion);
    setOrganizationName(longVersion);
}

QString ZelvinOCR::ExecutableFile() const
{
    return applicationFilePath();
}

bool ZelvinOCR::IsEventImplemented(const QString&)
{
    return false;
}

ZelvinOCR* App()
{
    // The cast gives null both when no application exists and when the existing one is of another
    // class, so both cases throw.
    auto* app = qobject_cast<ZelvinOCR*>(QCoreApplication::instance());
    if (!app)
        throw NilObjectError(QStringLiteral("There is no application object."));
    return app;
}
