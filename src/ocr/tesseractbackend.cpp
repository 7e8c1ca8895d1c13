#include "ocr/ocrbackend.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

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

class TesseractBackend final : public OcrBackend {
public:
    ~TesseractBackend() override
    {
        stop();
        if (m_page)
            pixDestroy(&m_page);
    }

    bool start(const QByteArray& folder, const QByteArray& languages, QStringList* loaded) override
    {
        m_api = std::make_unique<tesseract::TessBaseAPI>();
        if (m_api->Init(folder.constData(), languages.constData(), tesseract::OEM_DEFAULT) != 0) {
            m_api.reset();
            return false;
        }
        std::vector<std::string> names;
        m_api->GetLoadedLanguagesAsVector(&names);
        for (const std::string& name : names)
            loaded->append(QString::fromStdString(name));
        return true;
    }

    void stop() override
    {
        if (m_api)
            m_api->End();
        m_api.reset();
    }

    bool setPage(const QByteArray& file, int* resolution) override
    {
        if (m_page)
            pixDestroy(&m_page);
        m_page = pixRead(file.constData());
        if (!m_page)
            return false;
        *resolution = pixGetYRes(m_page);
        return true;
    }

    QImage pagePicture() const override;

    QString recognise(const QByteArray& file, int resolution, qint64 pageSegMode) override
    {
        if (!m_api || !m_page)
            return {};
        // Named like the command-line program does it, the engine treats the
        // page (an alpha channel included) exactly as that program would.
        m_api->SetInputName(file.constData());
        m_api->SetImage(m_page);
        m_api->SetSourceResolution(resolution);
        const bool known = pageSegMode >= 0 && pageSegMode < tesseract::PSM_COUNT;
        m_api->SetPageSegMode(known ? static_cast<tesseract::PageSegMode>(pageSegMode) : tesseract::PSM_AUTO_ONLY);
        const SerialRegions serial;
        // Null when nothing was recognised (or the mode only detects orientation).
        std::unique_ptr<char[]> text(m_api->GetUTF8Text());
        return text ? QString::fromUtf8(text.get()) : QString();
    }

    void forEachWord(const std::function<void(const QRect& box, float confidence)>& visit) const override
    {
        if (!m_api)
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

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    Pix* m_page = nullptr;
};

QImage TesseractBackend::pagePicture() const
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

} // namespace

extern "C" Q_DECL_EXPORT OcrBackend* zelvinMakeOcrBackend()
{
    return new TesseractBackend;
}
