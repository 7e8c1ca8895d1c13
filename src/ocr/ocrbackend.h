#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

// What an OcrEngine asks of libtesseract and Leptonica. It lives in the
// module "zelvin-ocr" (ocr/tesseractbackend.cpp), so that only a recognition
// loads the engine's libraries.
class OcrBackend {
public:
    virtual ~OcrBackend() = default;

    // Starts the engine on the data folder with languages ("eng+deu"); false
    // when it does not start. loaded gets the languages it did load.
    virtual bool start(const QByteArray& folder, const QByteArray& languages, QStringList* loaded) = 0;
    // Ends the started engine; the page stays.
    virtual void stop() = 0;
    // Reads the page from a picture file; false when the file holds no
    // picture. resolution gets the vertical resolution the file declares (0: none).
    virtual bool setPage(const QByteArray& file, int* resolution) = 0;
    // The page as read; null before setPage.
    virtual QImage pagePicture() const = 0;
    // Recognises the page, named file and at resolution, under a page
    // segmentation mode (an unknown mode: automatic without orientation).
    virtual QString recognise(const QByteArray& file, int resolution, qint64 pageSegMode) = 0;
    // The words of the last recognition: box and confidence.
    virtual void forEachWord(const std::function<void(const QRect& box, float confidence)>& visit) const = 0;
};

// The module's entry, an `OcrBackend* ()`: a new backend, owned by the caller.
inline constexpr const char* kOcrModule = "zelvin-ocr";
inline constexpr const char* kMakeOcrBackend = "zelvinMakeOcrBackend";
