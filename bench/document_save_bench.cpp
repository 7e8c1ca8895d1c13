// Saving the document in each format the program writes, beside Qt's own
// writer and GraphicsMagick's at the same settings, on the 24-megapixel photo
// (6000 x 4000) and on a small picture, with a plain copy of the picture's
// bytes as the floor. Only the write is timed: the picture, the library's
// image and the writer's settings are made outside.
//
//   build/bin/document_save_bench
//   build/bin/document_save_bench --benchmark_filter=Png
//
// Target: each program save at most 1.2x of the faster of the two others.
// The program's save flushes its file to the disk before it renames it over
// the old one (QSaveFile); the others do not. So each side is timed both
// ways: "no flush" is the program writing a plain file as the others do, and
// "flush" sets the program's whole save against Qt's writer writing through
// a QSaveFile and GraphicsMagick's file flushed with fdatasync.
#include "document/picturewriter.h"
#include "platform/magick/magickbridge.h"
#include "platform/magick/magicksetup.h"
#include "platform/picturememory.h"

#include <Magick++.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include "benchapp.h"
#include "benchphoto.h"
#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

enum Format { Png, Jpeg, Tiff, Bmp, FormatCount };
const char* const kExtension[FormatCount] = {"png", "jpg", "tif", "bmp"};
const char* const kName[FormatCount] = {"Png", "Jpeg", "Tiff", "Bmp"};

// Size 0 is the photo; 1 a small picture cut from it.
const QImage& picture(int size)
{
    static const QImage small = BenchSupport::photo().picture.copy(0, 0, 640, 480);
    return size == 0 ? BenchSupport::photo().picture : small;
}

QString target(Format format)
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("saved.") + QLatin1String(kExtension[format]));
}

void removeTarget(benchmark::State& state, Format format)
{
    state.PauseTiming();
    QFile::remove(target(format));
    state.ResumeTiming();
}

void setBytes(benchmark::State& state, const QImage& pic)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pic.sizeInBytes());
}

// ---- The floor: the picture's bytes copied once ----

void Copy_Memcpy(benchmark::State& state)
{
    const QImage& source = picture(int(state.range(0)));
    QImage copy(source.size(), QImage::Format_ARGB32);
    copy.fill(1);
    for (auto _ : state) {
        std::memcpy(copy.bits(), source.constBits(), size_t(source.sizeInBytes()));
        benchmark::ClobberMemory();
    }
    setBytes(state, source);
}

// ---- The program: what Save and Save As run, file written and renamed ----

// The program's encoding of the picture as the save of `path` makes it.
QByteArray programEncode(Format format, const QImage& pic, const QString& path)
{
    return format == Tiff ? PictureWriter::encodeTiff(pic) : PictureWriter::encodeWithLibrary(pic, path);
}

void Program_Save(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    const QImage& pic = picture(int(state.range(1)));
    const QString path = target(format);
    for (auto _ : state) {
        const QByteArray bytes = programEncode(format, pic, path);
        PictureWriter::writeFile(bytes, path);
        removeTarget(state, format);
    }
    setBytes(state, pic);
}

// The same written as the others write: a plain file, not flushed.
void Program_SaveNoFlush(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    const QImage& pic = picture(int(state.range(1)));
    const QString path = target(format);
    for (auto _ : state) {
        const QByteArray bytes = programEncode(format, pic, path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            state.SkipWithError("cannot write the file");
        file.close();
        removeTarget(state, format);
    }
    setBytes(state, pic);
}

// The encoding alone, without the file.
void Program_Encode(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    const QImage& pic = picture(int(state.range(1)));
    const QString path = target(format);
    for (auto _ : state) {
        const QByteArray bytes = programEncode(format, pic, path);
        benchmark::DoNotOptimize(bytes.constData());
    }
    setBytes(state, pic);
}

// ---- Qt's writer on the same picture, same level or quality ----

void configureQt(QImageWriter& writer, Format format)
{
    switch (format) {
    case Png:
        // Qt maps quality q to zlib level (100 - q) * 9 / 91.
        writer.setQuality(100 - (PictureWriter::kPngCompressionLevel * 91 + 8) / 9);
        break;
    case Jpeg:
        writer.setQuality(PictureWriter::kJpegQuality);
        // Huffman tables made for the picture, as in the program's files.
        writer.setOptimizedWrite(true);
        break;
    case Tiff:
        writer.setCompression(1); // LZW
        break;
    default:
        break;
    }
}

void qtWrite(benchmark::State& state, const QImage& pic)
{
    const auto format = Format(state.range(0));
    const QString path = target(format);
    for (auto _ : state) {
        QImageWriter writer(path, kExtension[format]);
        configureQt(writer, format);
        if (!writer.write(pic))
            state.SkipWithError(qPrintable(writer.errorString()));
        removeTarget(state, format);
    }
    setBytes(state, pic);
}

// Qt's writer through a QSaveFile, as the program saves: flushed, then renamed.
void Qt_SaveFileOpaque(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    const QImage pic = picture(int(state.range(1))).convertToFormat(QImage::Format_RGB32);
    const QString path = target(format);
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        QImageWriter writer(&file, kExtension[format]);
        configureQt(writer, format);
        if (!writer.write(pic) || !file.commit())
            state.SkipWithError(qPrintable(writer.errorString()));
        removeTarget(state, format);
    }
    setBytes(state, pic);
}

// The document's picture as it is (ARGB32: Qt then writes its alpha too).
void Qt_Write(benchmark::State& state)
{
    qtWrite(state, picture(int(state.range(1))));
}

// The same pixels declared opaque (RGB32), made outside: Qt then writes three channels.
void Qt_WriteOpaque(benchmark::State& state)
{
    qtWrite(state, picture(int(state.range(1))).convertToFormat(QImage::Format_RGB32));
}

// ---- GraphicsMagick writing its own copy of the picture, same settings ----

void graphicsMagickWrite(benchmark::State& state, bool flush)
{
    const auto format = Format(state.range(0));
    const QImage& pic = picture(int(state.range(1)));
    const QString path = target(format);
    Magick::Image image = state.range(1) == 0 ? BenchSupport::photo().magick : MagickBridge::fromQImage(pic);
    image.modifyImage();
    image.matte(false);
    image.depth(8);
    if (format == Png)
        image.quality(PictureWriter::kPngCompressionLevel * 10 + PictureWriter::kPngFilter);
    else if (format == Jpeg)
        image.quality(PictureWriter::kJpegQuality);
    else if (format == Tiff)
        image.compressType(Magick::LZWCompression);
    MagickSetup::WritePermit permit(path);
    const std::string name = QFile::encodeName(path).toStdString();
    for (auto _ : state) {
        image.write(name);
        if (flush) {
            const int fd = ::open(name.c_str(), O_WRONLY);
            if (fd < 0 || ::fdatasync(fd) != 0)
                state.SkipWithError("cannot flush the file");
            if (fd >= 0)
                ::close(fd);
        }
        removeTarget(state, format);
    }
    setBytes(state, pic);
}

void GraphicsMagick_Write(benchmark::State& state)
{
    graphicsMagickWrite(state, false);
}

// The same, the file then flushed to the disk.
void GraphicsMagick_WriteFlushed(benchmark::State& state)
{
    graphicsMagickWrite(state, true);
}

void formats(benchmark::internal::Benchmark* b)
{
    for (int size = 0; size < 2; ++size) {
        for (int format = 0; format < FormatCount; ++format)
            b->Args({format, size});
    }
}

void configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}

std::string sizeName(int size)
{
    return size == 0 ? "6000x4000" : "640x480";
}

} // namespace

BENCHMARK(Copy_Memcpy)->Arg(0)->Arg(1)->Apply(configure);
BENCHMARK(Program_Save)->Apply(formats)->Apply(configure);
BENCHMARK(Program_SaveNoFlush)->Apply(formats)->Apply(configure);
BENCHMARK(Program_Encode)->Apply(formats)->Apply(configure);
BENCHMARK(Qt_Write)->Apply(formats)->Apply(configure);
BENCHMARK(Qt_WriteOpaque)->Apply(formats)->Apply(configure);
BENCHMARK(GraphicsMagick_Write)->Apply(formats)->Apply(configure);
BENCHMARK(Qt_SaveFileOpaque)->Apply(formats)->Apply(configure);
BENCHMARK(GraphicsMagick_WriteFlushed)->Apply(formats)->Apply(configure);

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    BenchSupport::photo();
    return BenchSupport::runRecorded(argc, argv, [](const std::map<std::string, double>& ms) {
        std::printf("\nload average: %s\n", BenchSupport::loadAverage().c_str());
        std::printf("%-6s %-10s | %9s %9s %9s %9s %9s %6s | %9s %9s %9s %6s | %8s\n", "format", "size", "no flush",
                    "encode", "Qt", "Qt RGB", "GM", "ratio", "program", "Qt RGB", "GM", "ratio", "memcpy");
        auto best = [](std::initializer_list<double> times) {
            double fastest = -1;
            for (double t : times) {
                if (t > 0 && (fastest < 0 || t < fastest))
                    fastest = t;
            }
            return fastest;
        };
        auto ratio = [](double mine, double theirs) { return mine > 0 && theirs > 0 ? mine / theirs : -1; };
        for (int size = 0; size < 2; ++size) {
            const double floor = BenchSupport::find(ms, "Copy_Memcpy/" + std::to_string(size));
            for (int format = 0; format < FormatCount; ++format) {
                const std::string args = "/" + std::to_string(format) + "/" + std::to_string(size);
                auto time = [&](const char* name) { return BenchSupport::find(ms, name + args); };
                const double plain = time("Program_SaveNoFlush");
                const double qt = time("Qt_Write");
                const double qtRgb = time("Qt_WriteOpaque");
                const double gm = time("GraphicsMagick_Write");
                const double program = time("Program_Save");
                const double qtSafe = time("Qt_SaveFileOpaque");
                const double gmSafe = time("GraphicsMagick_WriteFlushed");
                std::printf("%-6s %-10s | %9.2f %9.2f %9.2f %9.2f %9.2f %6.2f | %9.2f %9.2f %9.2f %6.2f | %8.2f\n",
                            kName[format], sizeName(size).c_str(), plain, time("Program_Encode"), qt, qtRgb, gm,
                            ratio(plain, best({qt, qtRgb, gm})), program, qtSafe, gmSafe,
                            ratio(program, best({qtSafe, gmSafe})), floor);
            }
        }
    });
}
