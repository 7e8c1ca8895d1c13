#include "platform/magicksetup.h"

#include "platform/logging.h"
#include "platform/tempfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <Magick++.h>

#include <cstdlib>

namespace MagickSetup {
namespace {

QMutex g_mutex;
QStringList g_readable; // canonical paths
QStringList g_writable; // absolute paths (they may not exist yet)
QString g_tempDir;

// The library's own installed files (configuration, colour names).
const QStringList kLibraryPrefixes = {
    QStringLiteral("/usr/lib/GraphicsMagick-"),
    QStringLiteral("/usr/share/GraphicsMagick-"),
    QStringLiteral("/etc/GraphicsMagick"),
};

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
}

bool inTempDir(const QString& path)
{
    return !g_tempDir.isEmpty() && path.startsWith(g_tempDir + QLatin1Char('/'));
}

bool libraryFile(const QString& path)
{
    for (const QString& prefix : kLibraryPrefixes) {
        if (path.startsWith(prefix))
            return true;
    }
    return false;
}

using namespace MagickLib;

MagickPassFail confirmAccess(const ConfirmAccessMode mode, const char* rawPath, ExceptionInfo*)
{
    const QString path = canonical(QString::fromLocal8Bit(rawPath ? rawPath : ""));
    QMutexLocker lock(&g_mutex);
    bool allowed = false;
    switch (mode) {
    case FileReadConfirmAccessMode:
        allowed = g_readable.contains(path) || inTempDir(path) || libraryFile(path);
        break;
    case FileWriteConfirmAccessMode:
        allowed = g_writable.contains(path) || inTempDir(path);
        break;
    default: // URL gets of every kind, running programs, anything new
        allowed = false;
        break;
    }
    if (!allowed)
        qCWarning(lcMagick).noquote() << "refused access, mode" << int(mode) << "path" << rawPath;
    return allowed ? MagickPass : MagickFail;
}

} // namespace

QString oversizeMessage(qint64 width, qint64 height)
{
    if (width <= kMaxSide && height <= kMaxSide)
        return QString();
    return QStringLiteral("The picture is %1 x %2 pixels; pictures larger than %3 pixels on a side cannot be opened.")
        .arg(width)
        .arg(height)
        .arg(kMaxSide);
}

void initialise(const char* argv0)
{
    static bool done = false;
    if (done)
        return;
    done = true;

    g_tempDir = canonical(TempFolder::path());
    // The library's own temporary copies go to the private folder.
    qputenv("MAGICK_TMPDIR", QFile::encodeName(g_tempDir));

    Magick::InitializeMagick(argv0);
    MagickLib::MagickSetConfirmAccessHandler(confirmAccess);

    MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, kMaxSide);
    MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, kMaxSide);
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kPixelBudget);
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, kMemoryBudget);
    MagickLib::SetMagickResourceLimit(MagickLib::MapResource, kMemoryBudget);
    // No pixel cache on disk: a picture that does not fit in memory fails.
    MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
    qCDebug(lcMagick) << "GraphicsMagick ready, temporary folder" << g_tempDir;
}

ReadPermit::ReadPermit(const QString& path)
    : m_path(canonical(path))
{
    QMutexLocker lock(&g_mutex);
    g_readable.append(m_path);
}

ReadPermit::~ReadPermit()
{
    QMutexLocker lock(&g_mutex);
    g_readable.removeOne(m_path);
}

WritePermit::WritePermit(const QString& path)
    : m_path(canonical(path))
{
    QMutexLocker lock(&g_mutex);
    g_writable.append(m_path);
}

WritePermit::~WritePermit()
{
    QMutexLocker lock(&g_mutex);
    g_writable.removeOne(m_path);
}

} // namespace MagickSetup
