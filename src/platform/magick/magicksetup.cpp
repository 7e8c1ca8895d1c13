#include "platform/magick/magicksetup.h"

#include "platform/magick/magickmemory.h"
#include "platform/logging.h"
#include "platform/tempfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <Magick++.h>

#include <cstdlib>
#include <iterator>
#include <limits>

namespace MagickSetup {
namespace {

QMutex g_mutex;
QMutex g_limitsMutex; // one header-only read at a time
QStringList g_readable; // canonical paths
QStringList g_writable; // absolute paths (they may not exist yet)
QString g_tempDir;
// The library's own side limits, before the program sets its smaller ones.
qint64 g_libraryWidth = 0;
qint64 g_libraryHeight = 0;
MagickLib::MonitorHandler g_previousMonitor = nullptr;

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

// Any progress report while reading headers means a reader has started on
// the pixels, which a header read never needs.
MagickPassFail stopAtPixels(const char*, const magick_int64_t, const magick_uint64_t, ExceptionInfo*)
{
    return MagickFail;
}

// What a header may need (tables, a few rows), never a picture.
constexpr qint64 kHeaderMemory = 16LL * 1024 * 1024;

void applyLimits()
{
    SetMagickResourceLimit(WidthResource, kMaxSide);
    SetMagickResourceLimit(HeightResource, kMaxSide);
    SetMagickResourceLimit(PixelsResource, kPixelBudget);
    SetMagickResourceLimit(MemoryResource, kMemoryBudget);
    SetMagickResourceLimit(MapResource, kMemoryBudget);
    // No pixel cache on disk: a picture that does not fit in memory fails.
    SetMagickResourceLimit(DiskResource, 0);
}

} // namespace

void initialise()
{
    static const bool done = [] {
        g_tempDir = canonical(TempFolder::path());
        // Large pixel caches in huge pages, reused from one picture to the next.
        MagickMemory::serve();
        const QByteArray name = programName();
        Magick::InitializeMagick(name.isEmpty() ? nullptr : name.constData());
        MagickLib::MagickSetConfirmAccessHandler(confirmAccess);
        g_libraryWidth = MagickLib::GetMagickResourceLimit(MagickLib::WidthResource);
        g_libraryHeight = MagickLib::GetMagickResourceLimit(MagickLib::HeightResource);
        applyLimits();
        qCDebug(lcMagick) << "GraphicsMagick ready, temporary folder" << g_tempDir;
        return true;
    }();
    Q_UNUSED(done);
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

namespace {
// The limits a header-only read changes, in the order of their values below.
constexpr MagickLib::ResourceType kHeaderResources[] = {
    MagickLib::WidthResource, MagickLib::HeightResource, MagickLib::PixelsResource,
    MagickLib::MemoryResource, MagickLib::MapResource,
};
} // namespace

HeaderOnly::HeaderOnly()
{
    static_assert(std::size(kHeaderResources) == kChanged);
    g_limitsMutex.lock();
    const qint64 values[kChanged] = {g_libraryWidth, g_libraryHeight, std::numeric_limits<qint64>::max(),
                                     kHeaderMemory, 0};
    for (int i = 0; i < kChanged; ++i) {
        m_previous[i] = MagickLib::GetMagickResourceLimit(kHeaderResources[i]);
        MagickLib::SetMagickResourceLimit(kHeaderResources[i], values[i]);
    }
    g_previousMonitor = MagickLib::SetMonitorHandler(stopAtPixels);
}

HeaderOnly::~HeaderOnly()
{
    MagickLib::SetMonitorHandler(g_previousMonitor);
    for (int i = 0; i < kChanged; ++i)
        MagickLib::SetMagickResourceLimit(kHeaderResources[i], m_previous[i]);
    g_limitsMutex.unlock();
}

} // namespace MagickSetup
