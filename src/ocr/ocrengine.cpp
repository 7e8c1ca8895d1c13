/*
 * Runs one text recognition through a backend that is loaded from its own module on first need.
 * Starting checks that the data files exist and then that the backend really loaded each language;
 * reading a page may come before or after that. Recognition needs both, and walking the words
 * needs a recognition of the current page. Three flags track these stages, so a call made too
 * early returns something empty instead of reaching the backend.
 */
#include "ocr/ocrengine.h"

#include "ocr/ocrbackend.h"
#include "ocr/ocrlanguages.h"
#include "platform/ownmodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString dataFile(const QString& dataFolder, const QString& code)
{
    return QDir(dataFolder).filePath(code + QStringLiteral(".traineddata"));
}

// The code is checked before it becomes part of a file name, so text such as "../x" never reaches
// the file system.
bool hasData(const QString& dataFolder, const QString& code)
{
    return OcrLanguages::isPlainCode(code) && QFileInfo(dataFile(dataFolder, code)).isFile();
}

std::unique_ptr<OcrBackend> makeBackend()
{
    return OwnModule::make<OcrBackend>(kOcrModule, kMakeOcrBackend);
}

} // namespace

OcrEngine::OcrEngine() = default;

OcrEngine::~OcrEngine() = default;

QString OcrEngine::languagesFor(const QString& codes, const QString& dataFolder, QStringList* missing)
{
    QStringList used;
    for (const QString& code : OcrLanguages::splitCodes(codes)) {
        QString name = code;
        // For example, "kur" without kur.traineddata becomes "kmr". A name that has no data either
        // is still added to the result, so callers must look at missing and not just at the
        // returned string.
        if (!hasData(dataFolder, code))
            name = OcrLanguages::debianCode(code);
        if (!hasData(dataFolder, name) && missing)
            missing->append(name);
        used.append(name);
    }
    return used.join(QLatin1Char('+'));
}

// File names and packages are listed in the same order as codes; damaged only switches between the
// reinstall and the install wording.
QString OcrEngine::startFailureMessage(const QStringList& codes, const QString& dataFolder, bool damaged)
{
    QStringList files;
    QStringList packages;
    for (const QString& code : codes) {
        files << code + QStringLiteral(".traineddata");
        packages << OcrLanguages::debianPackage(code);
    }
    QString text = QStringLiteral("failed to initialize\n\n");
    if (damaged) {
        text += QStringLiteral("The language data %1 in %2 could not be read.\nReinstall it with: apt install --reinstall %3")
                    .arg(files.join(QStringLiteral(", ")), dataFolder, packages.join(QLatin1Char(' ')));
    } else {
        text += QStringLiteral("The language data %1 is missing from %2.\nInstall it with: apt install %3")
                    .arg(files.join(QStringLiteral(", ")), dataFolder, packages.join(QLatin1Char(' ')));
    }
    return text;
}

std::optional<QString> OcrEngine::start(const QString& dataFolder, const QString& codes)
{
    QStringList missing;
    // Empty only when codes holds no code at all, such as "" or "+".
    const QString languages = languagesFor(codes, dataFolder, &missing);
    // The engine would quietly drop a language it cannot load; the user asked for all of them.
    if (languages.isEmpty())
        return startFailureMessage({codes}, dataFolder, false);
    if (!missing.isEmpty())
        return startFailureMessage(missing, dataFolder, false);

    if (!m_backend)
        m_backend = makeBackend();
    const QByteArray folder = QFile::encodeName(dataFolder);
    const QByteArray language = languages.toUtf8();
    QStringList loaded;
    // A failure of the whole start cannot be pinned on one language, so the message names them
    // all.
    if (!m_backend->start(folder, language, &loaded))
        return startFailureMessage(OcrLanguages::splitCodes(languages), dataFolder, true);
    // A language that failed to load leaves the engine running without it.
    QStringList unread;
    for (const QString& code : OcrLanguages::splitCodes(languages)) {
        if (!loaded.contains(code))
            unread << code;
    }
    // With "eng+deu" and only eng loaded, unread is {"deu"}: the engine is stopped and the message
    // names deu alone.
    if (!unread.isEmpty()) {
        m_backend->stop();
        return startFailureMessage(unread, dataFolder, true);
    }
    m_started = true;
    return std::nullopt;
}

bool OcrEngine::setPage(const QString& file)
{
    // A page may be read before (or without) a start.
    if (!m_backend)
        m_backend = makeBackend();
    // Cleared before reading, so the words of the previous page are withdrawn even when the new
    // file fails.
    m_recognised = false;
    // Read as the engine's own command-line program reads it, so that both
    // see the same pixels and the same resolution.
    const QByteArray name = QFile::encodeName(file);
    int resolution = 0;
    m_paged = m_backend->setPage(name, &resolution);
    if (!m_paged)
        return false;
    m_file = name;
    // Both limits are inclusive: 70 and 2400 are kept, while 0 (none declared) and 2401 become
    // 300.
    m_resolution = resolution >= kMinResolution && resolution <= kMaxResolution ? resolution : kDefaultResolution;
    return true;
}

QImage OcrEngine::pagePicture() const
{
    // m_paged can be true only after setPage has made the backend, so no separate null check is
    // needed.
    return m_paged ? m_backend->pagePicture() : QImage();
}

QString OcrEngine::recognise(qint64 pageSegMode)
{
    if (!m_started || !m_paged)
        return {};
    const QString text = m_backend->recognise(m_file, m_resolution, pageSegMode);
    // Set even when the text is empty, so hasResult means that a recognition ran, not that it
    // found words.
    m_recognised = true;
    return text;
}

void OcrEngine::forEachWord(const std::function<void(const QRect& box, float confidence)>& visit) const
{
    if (!m_recognised || !m_backend)
        return;
    m_backend->forEachWord(visit);
}
