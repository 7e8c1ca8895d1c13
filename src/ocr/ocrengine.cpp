#include "ocr/ocrengine.h"

#include "ocr/ocrlanguages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>
#include <new>

namespace {

QString dataFile(const QString& dataFolder, const QString& code)
{
    return QDir(dataFolder).filePath(code + QStringLiteral(".traineddata"));
}

bool hasData(const QString& dataFolder, const QString& code)
{
    return OcrLanguages::isPlainCode(code) && QFileInfo(dataFile(dataFolder, code)).isFile();
}

// The engine's network starts a team of OpenMP threads for every step of
// every text line: thousands of tiny parallel regions a page, each ended at a
// barrier where the team spins until its slowest thread arrives. When any
// other thread wants a core (the image library's team, the GUI, another
// program), a thread of the team waits for one at each barrier, and the page
// takes several times as long as on one thread, which even on an idle
// machine is faster than the team. While one lives, no parallel region
// started on the calling thread is active: it runs on that thread alone. The
// setting belongs to that thread, so other threads keep their teams, and it
// is put back afterwards for the library's commands on the worker.
class SerialRegions {
public:
    SerialRegions()
        : m_previous(omp_get_max_active_levels())
    {
        omp_set_max_active_levels(0);
    }
    ~SerialRegions() { omp_set_max_active_levels(m_previous); }
    SerialRegions(const SerialRegions&) = delete;
    SerialRegions& operator=(const SerialRegions&) = delete;

private:
    const int m_previous;
};

} // namespace

OcrEngine::OcrEngine() = default;

OcrEngine::~OcrEngine()
{
    if (m_api)
        m_api->End();
    m_api.reset();
    if (m_page)
        pixDestroy(&m_page);
}

QString OcrEngine::languagesFor(const QString& codes, const QString& dataFolder, QStringList* missing)
{
    QStringList used;
    for (const QString& code : OcrLanguages::splitCodes(codes)) {
        QString name = code;
        if (!hasData(dataFolder, code))
            name = OcrLanguages::debianCode(code);
        if (!hasData(dataFolder, name) && missing)
            missing->append(name);
        used.append(name);
    }
    return used.join(QLatin1Char('+'));
}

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
    const QString languages = languagesFor(codes, dataFolder, &missing);
    // The engine would quietly drop a language it cannot load; the user asked for all of them.
    if (languages.isEmpty())
        return startFailureMessage({codes}, dataFolder, false);
    if (!missing.isEmpty())
        return startFailureMessage(missing, dataFolder, false);

    m_api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray folder = QFile::encodeName(dataFolder);
    const QByteArray language = languages.toUtf8();
    if (m_api->Init(folder.constData(), language.constData(), tesseract::OEM_DEFAULT) != 0) {
        m_api.reset();
        return startFailureMessage(OcrLanguages::splitCodes(languages), dataFolder, true);
    }
    // A language that failed to load leaves the engine running without it.
    std::vector<std::string> loaded;
    m_api->GetLoadedLanguagesAsVector(&loaded);
    QStringList unread;
    for (const QString& code : OcrLanguages::splitCodes(languages)) {
        if (std::find(loaded.begin(), loaded.end(), code.toStdString()) == loaded.end())
            unread << code;
    }
    if (!unread.isEmpty()) {
        m_api->End();
        m_api.reset();
        return startFailureMessage(unread, dataFolder, true);
    }
    m_started = true;
    return std::nullopt;
}

bool OcrEngine::setPage(const QString& file)
{
    if (m_page)
        pixDestroy(&m_page);
    m_recognised = false;
    // Read as the engine's own command-line program reads it, so that both
    // see the same pixels and the same resolution.
    const QByteArray name = QFile::encodeName(file);
    m_page = pixRead(name.constData());
    if (!m_page)
        return false;
    m_file = name;
    const int resolution = pixGetYRes(m_page);
    m_resolution = resolution >= kMinResolution && resolution <= kMaxResolution ? resolution : kDefaultResolution;
    return true;
}

QImage OcrEngine::pagePicture() const
{
    if (!m_page)
        return {};
    const int width = static_cast<int>(pixGetWidth(m_page));
    const int height = static_cast<int>(pixGetHeight(m_page));
    const int depth = pixGetDepth(m_page);

    // Grey pages stay one byte a pixel: a quarter of the copying and memory.
    if (depth == 8 && !pixGetColormap(m_page)) {
        QImage picture(width, height, QImage::Format_Grayscale8);
        if (picture.isNull())
            throw std::bad_alloc();
        const l_uint32* data = pixGetData(m_page);
        const int wpl = pixGetWpl(m_page);
        for (int y = 0; y < height; ++y) {
            const l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
            uchar* out = picture.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<uchar>(GET_DATA_BYTE(line, x));
        }
        return picture;
    }

    Pix* rgb = depth == 32 ? pixClone(m_page) : pixConvertTo32(m_page);
    if (!rgb)
        return {};
    const bool alpha = depth == 32 && pixGetSpp(m_page) == 4;
    QImage picture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) {
        pixDestroy(&rgb);
        throw std::bad_alloc();
    }
    const l_uint32* data = pixGetData(rgb);
    const int wpl = pixGetWpl(rgb);
    for (int y = 0; y < height; ++y) {
        const l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const l_uint32 p = line[x]; // 0xRRGGBBAA
            out[x] = qRgba(int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff), alpha ? int(p & 0xff) : 255);
        }
    }
    pixDestroy(&rgb);
    return picture;
}

QString OcrEngine::recognise(qint64 pageSegMode)
{
    if (!m_started || !m_page)
        return {};
    // Named like the command-line program does it, the engine treats the
    // page (an alpha channel included) exactly as that program would.
    m_api->SetInputName(m_file.constData());
    m_api->SetImage(m_page);
    m_api->SetSourceResolution(m_resolution);
    const bool known = pageSegMode >= 0 && pageSegMode < tesseract::PSM_COUNT;
    m_api->SetPageSegMode(known ? static_cast<tesseract::PageSegMode>(pageSegMode) : tesseract::PSM_AUTO_ONLY);
    const SerialRegions serial;
    // Null when nothing was recognised (or the mode only detects orientation).
    std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    m_recognised = true;
    return text ? QString::fromUtf8(text.get()) : QString();
}

void OcrEngine::forEachWord(const std::function<void(const QRect& box, float confidence)>& visit) const
{
    if (!m_recognised || !m_api)
        return;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it)
        return;
    constexpr auto level = tesseract::RIL_WORD;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it->BoundingBox(level, &left, &top, &right, &bottom))
            visit(QRect(left, top, right - left, bottom - top), it->Confidence(level));
    } while (it->Next(level));
}
