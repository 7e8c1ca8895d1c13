#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <stdexcept>
#include <string>

// A picture file as read: its pixels (ARGB32) and what the file says of them.
struct LoadedPicture {
    QImage picture;
    unsigned depth = 0; // the bit depth the library reports for the file
    // Horizontal dots per inch the file declares; 0 when it declares none.
    double resolution = 0;
};

// A failure the image library reports, with the library's own text: the
// user sees it as any other error's. Its kind is the library's.
class ImageLibraryError : public std::runtime_error {
public:
    enum class Kind {
        Warning,       // a warning that was raised as an error
        ResourceLimit, // no memory (or other resource) within the library's limits
        CorruptImage,  // the file is no picture, or not a whole one
        Other,
    };
    ImageLibraryError(Kind kind, const std::string& what);
    ~ImageLibraryError() override;
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The settings of the commands that take several, as the dialogs leave them.
struct BorderSettings {
    qint64 width = 0; // 0 to MagickSetup::kMaxSide, as the bevels; else a UserError
    qint64 innerBevel = 0;
    qint64 outerBevel = 0;
    qint64 red = 0; // 0 to 255; beyond: the nearest end
    qint64 green = 0;
    qint64 blue = 0;
};

struct BitoneSettings {
    bool adaptive = false;
    qint64 level = 0;  // the threshold, 0 to 255 (basic)
    qint64 offset = 0; // 0 to 255 (adaptive)
    qint64 width = 0;  // of the neighbourhood, kept within 1 to 32767 (adaptive)
    qint64 height = 0;
};

struct ResizeSettings {
    qint64 filter = 0; // 0: the library's default; 1 to 5: Lanczos, cubic, box, triangle, Gaussian; else none
    bool aspect = false; // true: exactly this size; false: fit within it
    qint64 width = 1;    // 1 to MagickSetup::kMaxSide; else a UserError
    qint64 height = 1;
};

// What the program asks of GraphicsMagick. It lives in the module
// "zelvin-magick" (magick/), so that start-up never loads the library and its
// chain of codecs. Everything crosses as the program's own types: a library
// failure as ImageLibraryError, besides UserError, std::bad_alloc and other
// standard exceptions. Pictures go in and come back as ARGB32.
class ImageLibrary {
public:
    virtual ~ImageLibrary() = default;

    // The library, its module loaded and the library set up on the first
    // call, from any thread; a call meanwhile waits for that same load.
    // Throws UserError when the module cannot be loaded (and tries again at
    // the next call).
    static ImageLibrary& instance();
    // Starts that load on a thread of its own, when none has been made or
    // started: once the program shows, so that the first command rarely waits.
    static void preload();
    // Waits for a load that preload started; before the program ends.
    static void awaitPreload();

    // ---- Files

    // Reads a local picture file (its decoded cache goes back to the system
    // while the picture is made from it); a CMYK (or other non-RGB, non-grey)
    // picture comes back in RGB. Throws ImageLibraryError when the file is no
    // readable picture, UserError with the size message when it is larger
    // than the program accepts (told from its header, before any pixel is
    // read), std::bad_alloc when the memory for it cannot be had.
    virtual LoadedPicture readFile(const QString& path) = 0;
    // Whether the library has a writer for the format ("TGA").
    virtual bool writableFormat(const QString& format) = 0;
    // The picture as a file of the format (as writableFormat names it; the
    // file name's extension for the messages) would hold it, 8 bits a
    // channel, without its alpha channel when opaque. Throws
    // std::runtime_error with the program's words when the library cannot
    // write it.
    virtual QByteArray encode(const QImage& picture, const QString& format, const QString& extension,
                              bool opaque) = 0;
    // The library's text for each attribute key ("EXIF:Make") of a local
    // picture file, read from its header and profiles, no pixels; nothing
    // when the library cannot read the file.
    virtual std::optional<QStringList> attributes(const QString& path, const QStringList& keys) = 0;

    // ---- Commands on the full-size picture; each returns the result

    virtual QImage horizontalFlip(const QImage& picture) = 0;
    virtual QImage verticalFlip(const QImage& picture) = 0;
    // depth gets the result's bit depth, as the library gives it.
    virtual QImage grayScale(const QImage& picture, unsigned* depth) = 0;
    virtual QImage negative(const QImage& picture) = 0;
    virtual QImage normalize(const QImage& picture) = 0;
    virtual QImage emboss(const QImage& picture) = 0;
    virtual QImage enhance(const QImage& picture) = 0;
    virtual QImage medianFilter(const QImage& picture, double radius) = 0;
    virtual QImage edge(const QImage& picture, double radius) = 0;
    // Turns by degrees on a white background (see previewFreeRotation).
    virtual QImage freeRotation(const QImage& picture, double degrees) = 0;
    virtual QImage border(const QImage& picture, const BorderSettings& settings) = 0;
    // The bitone picture at depth 1; depth gets the result's bit depth.
    virtual QImage bitone(const QImage& picture, const BitoneSettings& settings, unsigned* depth) = 0;
    // radius from 0 to 5 and sigma from 0 to 2, else a UserError; a sigma of
    // 0 changes nothing.
    virtual QImage sharpen(const QImage& picture, double radius, double sigma) = 0;
    // Throws UserError with the size message when the new size is beyond
    // the pixel budget, as opening such a picture does.
    virtual QImage resize(const QImage& picture, const ResizeSettings& settings) = 0;

    // ---- The same effects on a dialog's preview copy, on one library
    // thread: for a picture that small, starting its threads costs more than
    // the work. What the preview shows is what OK applies.

    // Corners the turn uncovers come out opaque white.
    virtual QImage previewFreeRotation(const QImage& copy, double degrees) = 0;
    virtual QImage previewSharpen(const QImage& copy, double radius, double sigma) = 0;
    // As bitone, at the depth the picture has.
    virtual QImage previewBitone(const QImage& copy, const BitoneSettings& settings) = 0;
};

// The module's entry, an `ImageLibrary* ()`: the library, owned by the caller.
inline constexpr const char* kImageLibraryModule = "zelvin-magick";
inline constexpr const char* kMakeImageLibrary = "zelvinMakeImageLibrary";
