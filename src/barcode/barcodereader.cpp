#include "barcode/barcodereader.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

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

} // namespace

QImage greyOnWhite(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QImage source = picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    QImage grey(source.size(), QImage::Format_Grayscale8);
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            const unsigned lum = (306u * qRed(p) + 601u * qGreen(p) + 117u * qBlue(p) + 0x200u) >> 10;
            const unsigned alpha = qAlpha(p);
            out[x] = alpha == 255 ? uchar(lum) : uchar((lum * alpha + 255u * (255u - alpha) + 127u) / 255u);
        }
    }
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

// The request in memory that the reader gets as its standard input: a file
// read at memory speed, where a pipe would hand 24 megapixels over in small
// chunks, each waiting for the other process to be scheduled.
class SharedRequest {
public:
    SharedRequest(const QImage& grey)
    {
        ReaderProtocol::RequestHeader header;
        header.width = grey.width();
        header.height = grey.height();
        header.stride = int32_t(grey.bytesPerLine());
        const std::string head = ReaderProtocol::encodeHeader(header);
        m_size = head.size() + size_t(grey.sizeInBytes());
        m_fd = memfd_create("zelvin-barcode-request", MFD_CLOEXEC);
        if (m_fd < 0 || ftruncate(m_fd, off_t(m_size)) != 0)
            return;
        void* map = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (map == MAP_FAILED)
            return;
        std::memcpy(map, head.data(), head.size());
        std::memcpy(static_cast<char*>(map) + head.size(), grey.constBits(), size_t(grey.sizeInBytes()));
        munmap(map, m_size);
        m_ready = true;
    }
    ~SharedRequest()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    SharedRequest(const SharedRequest&) = delete;
    SharedRequest& operator=(const SharedRequest&) = delete;

    // The request for one pass, as a file name this process can open.
    std::optional<QString> forPass(ReaderProtocol::Pass pass, uint32_t formats)
    {
        const uint32_t value = uint32_t(pass);
        if (!m_ready || pwrite(m_fd, &value, 4, off_t(ReaderProtocol::kPassOffset)) != 4
            || pwrite(m_fd, &formats, 4, off_t(ReaderProtocol::kFormatsOffset)) != 4)
            return std::nullopt;
        return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }

private:
    int m_fd = -1;
    size_t m_size = 0;
    bool m_ready = false;
};

// The library's picture-sized buffers in huge pages: a fresh process faults
// in a fraction of the pages, which halves the reader's time on 24 megapixels.
QProcessEnvironment readerEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    if (!tunables.isEmpty())
        tunables += QLatin1Char(':');
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), tunables + QStringLiteral("glibc.malloc.hugetlb=1"));
    return environment;
}

std::optional<QList<DecodedCode>> runPass(SharedRequest& request, ReaderProtocol::Pass pass, uint32_t formats,
                                          const QString& program)
{
    const std::optional<QString> input = request.forPass(pass, formats);
    if (!input) {
        qCWarning(lcCommand) << "the picture could not be handed to the barcode reader";
        return std::nullopt;
    }
    QProcess child;
    child.setProgram(program);
    child.setProcessEnvironment(readerEnvironment());
    // Opened here, before the reader starts: the name is this process's own.
    child.setStandardInputFile(*input);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1)) {
        qCWarning(lcCommand) << "the barcode reader did not start:" << child.errorString();
        return std::nullopt;
    }
    child.waitForFinished(-1);
    const QByteArray answer = child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qCWarning(lcCommand).noquote() << "the barcode reader died in pass" << int(pass) << "on formats" << formats
                                       << ':' << QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
        return std::nullopt;
    }
    const auto codes = ReaderProtocol::decodeAnswer(std::string_view(answer.constData(), size_t(answer.size())));
    if (!codes) {
        qCWarning(lcCommand) << "the barcode reader gave no whole answer in pass" << int(pass);
        return std::nullopt;
    }
    QList<DecodedCode> out;
    out.reserve(qsizetype(codes->size()));
    for (const ReaderProtocol::Code& code : *codes)
        out.append(toDecodedCode(code));
    return out;
}

} // namespace

std::optional<QList<DecodedCode>> readPass(const QImage& grey, ReaderProtocol::Pass pass, const QString& program,
                                           uint32_t formats)
{
    SharedRequest request(grey);
    return runPass(request, pass, formats, program);
}

Reading read(const QImage& picture, const QString& program)
{
    using ReaderProtocol::Pass;
    Reading reading;
    if (picture.isNull()) {
        reading.read = true; // nothing to read holds no code
        return reading;
    }
    SharedRequest request(greyOnWhite(picture));
    const auto run = [&](Pass pass, uint32_t formats) {
        ++reading.passes;
        std::optional<QList<DecodedCode>> codes = runPass(request, pass, formats, program);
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
