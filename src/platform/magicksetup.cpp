#include "platform/magicksetup.h"

#include "platform/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace MagickSetup {
namespace {

QByteArray g_programName;

QString megapixels(qint64 pixels)
{
    return QString::number(double(pixels) / 1e6, 'f', 1);
}

} // namespace

QString oversizeMessage(qint64 width, qint64 height)
{
    if (width > kMaxSide || height > kMaxSide)
        return QStringLiteral("The picture is %1 x %2 pixels; pictures larger than %3 pixels on a side cannot be opened.")
            .arg(width)
            .arg(height)
            .arg(kMaxSide);
    if (width * height > kPixelBudget)
        return QStringLiteral("The picture is %1 x %2 pixels (%3 megapixels); pictures larger than %4 megapixels cannot be opened.")
            .arg(width)
            .arg(height)
            .arg(megapixels(width * height), megapixels(kPixelBudget));
    return QString();
}

void prepare(const char* argv0)
{
    g_programName = argv0 ? QByteArray(argv0) : QByteArray();
    // The library's own temporary copies go to the private folder. Set here:
    // the environment must not change while other threads may read it.
    const QFileInfo folder(TempFolder::path());
    const QString canonical = folder.canonicalFilePath();
    qputenv("MAGICK_TMPDIR", QFile::encodeName(canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath())
                                                                   : canonical));
    // Qt decodes dropped and pasted pictures itself; its default cap (128 MB)
    // would refuse many within the program's own limits. A picture of the
    // pixel budget at 16 bits a channel fits; the size checks do the rest.
    QImageReader::setAllocationLimit(int((kPixelBudget * 8) >> 20));
}

QByteArray programName()
{
    return g_programName;
}

} // namespace MagickSetup
