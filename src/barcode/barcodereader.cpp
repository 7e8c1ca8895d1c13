#include "barcode/barcodereader.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace BarcodeReader {
namespace {

constexpr ReaderProtocol::Pass kPasses[] = {
    ReaderProtocol::Pass::AllCodes,
    ReaderProtocol::Pass::NoDownscale,
    ReaderProtocol::Pass::SingleCode,
};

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

std::optional<QList<DecodedCode>> readPass(const QImage& grey, ReaderProtocol::Pass pass, const QString& program)
{
    ReaderProtocol::RequestHeader header;
    header.pass = pass;
    header.width = grey.width();
    header.height = grey.height();
    header.stride = int32_t(grey.bytesPerLine());
    const std::string head = ReaderProtocol::encodeHeader(header);

    QProcess child;
    child.setProgram(program);
    child.start(QIODevice::ReadWrite);
    if (!child.waitForStarted(-1)) {
        qCWarning(lcCommand) << "the barcode reader did not start:" << child.errorString();
        return std::nullopt;
    }
    child.write(head.data(), qint64(head.size()));
    child.write(reinterpret_cast<const char*>(grey.constBits()), grey.sizeInBytes());
    child.closeWriteChannel();
    child.waitForFinished(-1);
    const QByteArray answer = child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qCWarning(lcCommand).noquote() << "the barcode reader died in pass" << int(pass) << ':'
                                       << QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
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

Reading read(const QImage& picture, const QString& program)
{
    Reading reading;
    if (picture.isNull()) {
        reading.read = true; // nothing to read holds no code
        return reading;
    }
    const QImage grey = greyOnWhite(picture);
    for (const ReaderProtocol::Pass pass : kPasses) {
        if (std::optional<QList<DecodedCode>> codes = readPass(grey, pass, program)) {
            reading.read = true;
            reading.codes = std::move(*codes);
            reading.pass = pass;
            return reading;
        }
    }
    return reading;
}

} // namespace BarcodeReader
