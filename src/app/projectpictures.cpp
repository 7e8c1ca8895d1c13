/*
 * Reads a picture file when it is first asked for, keeps it as ARGB32 and returns a reference to
 * that copy, with one lasting object for each shipped picture.
 */
#include "app/projectpictures.h"

#include <QCoreApplication>
#include <QDir>

ProjectPicture::ProjectPicture(QString fileName, QString folder)
    : m_fileName(std::move(fileName))
    , m_folder(std::move(folder))
{
}

QString ProjectPicture::filePath() const
{
    // Resolved on each call rather than in the constructor, since applicationDirPath needs the
    // application object to exist.
    const QString folder = m_folder.isEmpty() ? QCoreApplication::applicationDirPath() : m_folder;
    return QDir(folder).filePath(m_fileName);
}

const QImage& ProjectPicture::get()
{
    if (m_firstCall) {
        m_firstCall = false;
        pic = QImage();
    } else if (!pic.isNull()) {
        return pic;
    }
    QImage loaded(filePath());
    if (!loaded.isNull())
        pic = loaded.convertToFormat(QImage::Format_ARGB32);
    return pic;
}

const QImage& CrosshairImage()
{
    static ProjectPicture picture(QStringLiteral("CrosshairImage.png"));
    return picture.get();
}

const QImage& DonatePayPal()
{
    static ProjectPicture picture(QStringLiteral("DonatePayPal.png"));
    return picture.get();
}
