#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class OcrBackend;

// One OCR run: an engine started for its languages, the page it reads, and
// the result, which stays so that the view can walk its words.
class OcrEngine {
public:
    // Resolution handed to the engine for a page whose file gives none.
    static constexpr int kDefaultResolution = 300;
    // The resolutions the engine believes; outside them a file's claim is ignored.
    static constexpr int kMinResolution = 70;
    static constexpr int kMaxResolution = 2400;

    OcrEngine();
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // The codes the engine is started with: each code as given when its data
    // is in dataFolder, else its newer Debian name. missing gets the codes whose
    // data is not there (by the name that would provide it).
    static QString languagesFor(const QString& codes, const QString& dataFolder, QStringList* missing);

    // What the user is told when the engine cannot start: the missing (or
    // unreadable) data, where it was looked for and the packages that provide it.
    static QString startFailureMessage(const QStringList& codes, const QString& dataFolder, bool damaged);

    // Starts the engine with dataFolder and codes ("eng", "eng+deu"), engine
    // mode default. On failure returns the message for the user.
    std::optional<QString> start(const QString& dataFolder, const QString& codes);

    // Reads the page from a picture file; false when the file holds no picture.
    bool setPage(const QString& file);
    // The page as read, for drawing; null before setPage.
    QImage pagePicture() const;
    // The page's resolution as handed to the engine.
    int pageResolution() const { return m_resolution; }

    // Recognises the page under a page segmentation mode and returns its text
    // (UTF-8 as the engine gives it); empty when the engine gives none.
    QString recognise(qint64 pageSegMode);

    // Walks the recognised words: box in page pixels (left, top, right,
    // bottom as the engine gives them) and confidence 0 to 100. Nothing
    // happens before recognition.
    bool hasResult() const { return m_recognised; }
    void forEachWord(const std::function<void(const QRect& box, float confidence)>& visit) const;

private:
    std::unique_ptr<OcrBackend> m_backend; // from the module, made on first need
    bool m_paged = false;
    QByteArray m_file;
    int m_resolution = kDefaultResolution;
    bool m_started = false;
    bool m_recognised = false;
};
