#include "barcode/barcodereader.h"

#include "barcode/readerprocess.h"
#include "kit/kitparallel.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>
#include <mutex>

namespace BarcodeReader {

const QList<uint32_t> kFormatGroups = {
    1,                         // Aztec
    2,                         // Codabar
    4,                         // Code 39
    8,                         // Code 93
    16,                        // Code 128
    32,                        // DataBar
    64,                        // DataBar Expanded
    128,                       // Data Matrix
    256 | 512 | 16384 | 32768, // EAN-8, EAN-13, UPC-A, UPC-E: one reader
    1024,                      // ITF
    2048,                      // MaxiCode
    4096,                      // PDF417
    8192 | 65536,              // QR Code, Micro QR Code: one reader
};

namespace {

DecodedCode toDecodedCode(const ReaderProtocol::Code& code)
{
    DecodedCode out;
    out.valid = code.valid;
    out.format = code.format;
    out.text = QString::fromUtf8(code.text.data(), qsizetype(code.text.size()));
    out.errorText = QString::fromUtf8(code.error.data(), qsizetype(code.error.size()));
    for (const auto& [x, y] : code.points)
        out.outline.append(QPoint(x, y));
    return out;
}

QString& swappedProgram()
{
    static QString path;
    return path;
}

// One row of greyOnWhite. Free of branches and divisions, and of stores
// that could change what it reads, so the compiler makes it vector code.
void greyRow(const QRgb* __restrict in, uchar* __restrict out, int width)
{
    for (int x = 0; x < width; ++x) {
        const QRgb p = in[x];
        const unsigned lum = (306u * qRed(p) + 601u * qGreen(p) + 117u * qBlue(p) + 0x200u) >> 10;
        const unsigned alpha = qAlpha(p);
        // Laid on white, rounded: v / 255, which is lum itself for an opaque
        // pixel. (v * 32897) >> 23 is v / 255 for every v up to 65152.
        const unsigned v = lum * alpha + 255u * (255u - alpha) + 127u;
        out[x] = uchar((v * 32897u) >> 23);
    }
}

} // namespace

void greyOnWhite(const QImage& picture, uchar* grey, qsizetype stride)
{
    if (picture.isNull())
        return;
    const QImage source = picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    // Taken once here: scanLine() on each band's thread would touch the image's shared state.
    const uchar* const bits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    // Threads only for large pictures: on a small one, starting them costs
    // more than the whole pass.
    KitParallel::ForBands(source.height(), KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(width, 1 << 20),
                          [&](int begin, int end) {
                              for (int y = begin; y < end; ++y)
                                  greyRow(reinterpret_cast<const QRgb*>(bits + y * sourceStride), grey + y * stride,
                                          width);
                          });
}

QImage greyOnWhite(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QImage grey(picture.size(), QImage::Format_Grayscale8);
    greyOnWhite(picture, grey.bits(), grey.bytesPerLine());
    return grey;
}

void setReaderProgram(const QString& path)
{
    swappedProgram() = path;
}

QString readerProgram()
{
    if (!swappedProgram().isEmpty())
        return swappedProgram();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zelvin-barcode-reader"));
}

namespace {

// The reader of the program's life and the lock that gives it to one read at
// a time. Ended at exit by its destructor.
struct SharedReader {
    std::mutex mutex;
    ReaderProcess process;
};

SharedReader& sharedReader()
{
    static SharedReader reader;
    return reader;
}

// The picture in the memory shared with the reader, for the passes of one read.
class PictureInReader {
public:
    PictureInReader(ReaderProcess& process, int width, int height) : m_process(process)
    {
        m_header.width = width;
        m_header.height = height;
        m_header.stride = width;
        m_room = process.pictureRoom(size_t(width) * size_t(height));
    }

    // Where the grey picture goes (rows of width bytes); nullptr when there is no room.
    uchar* room() const { return m_room; }

    std::optional<QList<DecodedCode>> pass(ReaderProtocol::Pass pass, uint32_t formats, const QString& program)
    {
        if (!m_room) {
            qCWarning(lcCommand) << "the picture could not be handed to the barcode reader";
            return std::nullopt;
        }
        m_header.pass = pass;
        m_header.formats = formats;
        const auto codes = m_process.run(program, m_header);
        if (!codes)
            return std::nullopt;
        QList<DecodedCode> out;
        out.reserve(qsizetype(codes->size()));
        for (const ReaderProtocol::Code& code : *codes)
            out.append(toDecodedCode(code));
        return out;
    }

private:
    ReaderProcess& m_process;
    ReaderProtocol::RequestHeader m_header;
    uchar* m_room = nullptr;
};

} // namespace

void endReader()
{
    SharedReader& reader = sharedReader();
    const std::lock_guard lock(reader.mutex);
    reader.process.end();
}

qint64 readerProcessId()
{
    SharedReader& reader = sharedReader();
    const std::lock_guard lock(reader.mutex);
    return reader.process.processId();
}

std::optional<QList<DecodedCode>> readPass(const QImage& grey, ReaderProtocol::Pass pass, const QString& program,
                                           uint32_t formats)
{
    SharedReader& reader = sharedReader();
    const std::lock_guard lock(reader.mutex);
    PictureInReader picture(reader.process, grey.width(), grey.height());
    if (uchar* room = picture.room())
        for (int y = 0; y < grey.height(); ++y)
            std::memcpy(room + qsizetype(y) * grey.width(), grey.constScanLine(y), size_t(grey.width()));
    return picture.pass(pass, formats, program);
}

Reading read(const QImage& picture, const QString& program)
{
    using ReaderProtocol::Pass;
    Reading reading;
    if (picture.isNull()) {
        reading.read = true; // nothing to read holds no code
        return reading;
    }
    SharedReader& reader = sharedReader();
    const std::lock_guard lock(reader.mutex);
    PictureInReader request(reader.process, picture.width(), picture.height());
    // Made where the reader reads it: no copy of the grey picture on the way.
    if (uchar* room = request.room())
        greyOnWhite(picture, room, picture.width());
    const auto run = [&](Pass pass, uint32_t formats) {
        ++reading.passes;
        std::optional<QList<DecodedCode>> codes = request.pass(pass, formats, program);
        if (codes) {
            reading.read = true;
            reading.pass = std::max(reading.pass, pass);
        }
        return codes;
    };
    for (const Pass pass : {Pass::AllCodes, Pass::NoDownscale}) {
        if (std::optional<QList<DecodedCode>> codes = run(pass, 0)) {
            reading.codes = std::move(*codes);
            return reading;
        }
    }
    // The groups hold disjoint formats, so no code comes back twice.
    for (const uint32_t formats : kFormatGroups) {
        std::optional<QList<DecodedCode>> codes = run(Pass::AllCodes, formats);
        if (!codes)
            codes = run(Pass::NoDownscale, formats);
        if (!codes) {
            codes = run(Pass::SingleCode, formats);
            // It stops at the first code it finds, if it lives to find one.
            if (!codes || !codes->isEmpty())
                reading.mayHoldMore = true;
        }
        if (codes)
            reading.codes.append(std::move(*codes));
    }
    return reading;
}

} // namespace BarcodeReader
