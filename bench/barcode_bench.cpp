// Barcode reading of a 640 x 480 and a 24-megapixel photo-like picture with
// one 90 x 90 QR code: the program's whole road (white, grey, reader process,
// transfer) against the library's own multi-code read of a grey buffer made
// before timing, with a memcpy of the picture beside each as the floor; the
// whole opening of the Read Barcodes window; and a repaint of its picture area
// against a bare scaled drawImage into the same rectangle. Both sides get the
// reader program's memory conditions (its huge pages and its heap), each is
// read once before timing (the program then has its reader running, the
// library its heap grown), and the repetitions of all cases interleave so
// that the machine's load weighs alike on both.
#define ZX_USE_UTF8 1
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "barcode/barcodereader.h"
#include "barcode/readermemory.h"
#include "barcode/barcodeselection.h"
#include "barcode/winbarcode.h"
#include "benchsupport.h"
#include "platform/scriptedui.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zint.h>

namespace {

const QString kText = QStringLiteral("Zelvin barcode benchmark");

const QImage& largePicture()
{
    static const QImage picture = [] {
        QImage p = BenchSupport::photoLikePicture();
        zint_symbol* z = ZBarcode_Create();
        z->symbology = BARCODE_QRCODE;
        z->whitespace_width = 2;
        z->whitespace_height = 2;
        const QByteArray data = kText.toUtf8();
        ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
        QImage code(z->bitmap_width, z->bitmap_height, QImage::Format_ARGB32);
        for (int y = 0; y < z->bitmap_height; ++y)
            for (int x = 0; x < z->bitmap_width; ++x) {
                const unsigned char* c = z->bitmap + 3 * (y * z->bitmap_width + x);
                code.setPixel(x, y, qRgb(c[0], c[1], c[2]));
            }
        ZBarcode_Delete(z);
        QPainter(&p).drawImage(4100, 2700, code.scaled(90, 90, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        return p;
    }();
    return picture;
}

// Case 0: 640 x 480 cut around the code, as from a camera; case 1: 24 megapixels.
const QImage& pictureWithCode(int size = 1)
{
    static const QImage small = largePicture().copy(3900, 2500, 640, 480);
    return size == 0 ? small : largePicture();
}

const char* caseName(int size)
{
    return size == 0 ? "640x480" : "24 MP";
}

bool g_found = true;

void Barcode_Library_ReadBarcodes(benchmark::State& state)
{
    const QImage grey = BarcodeReader::greyOnWhite(pictureWithCode(int(state.range(0))));
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    static bool warm[2] = {};
    if (!std::exchange(warm[state.range(0)], true))
        benchmark::DoNotOptimize(ZXing::ReadBarcodes(view, ZXing::DecodeHints{}).size());
    for (auto _ : state) {
        const ZXing::Results results = ZXing::ReadBarcodes(view, ZXing::DecodeHints{});
        g_found = g_found && results.size() == 1 && results.front().text() == kText.toStdString();
        benchmark::DoNotOptimize(results.size());
    }
}

void Barcode_Program_Read(benchmark::State& state)
{
    const QImage& picture = pictureWithCode(int(state.range(0)));
    static bool warm[2] = {};
    if (!std::exchange(warm[state.range(0)], true))
        benchmark::DoNotOptimize(BarcodeReader::read(picture).codes.size());
    for (auto _ : state) {
        const BarcodeReader::Reading r = BarcodeReader::read(picture);
        g_found = g_found && r.read && r.codes.size() == 1 && r.codes.first().text == kText;
        benchmark::DoNotOptimize(r.codes.size());
    }
}

// The floor: the picture's bytes copied once into a buffer that exists.
void Barcode_Memcpy(benchmark::State& state)
{
    const QImage& picture = pictureWithCode(int(state.range(0)));
    std::vector<uchar> target(size_t(picture.sizeInBytes()));
    std::memcpy(target.data(), picture.constBits(), target.size());
    for (auto _ : state) {
        std::memcpy(target.data(), picture.constBits(), target.size());
        benchmark::ClobberMemory();
    }
}

// The parts of the program's road: the grey picture made into memory that
// exists (as into the memory shared with the reader), and one pass of the
// reader on a grey picture.
void Barcode_Part_GreyOnWhite(benchmark::State& state)
{
    const QImage& picture = pictureWithCode(int(state.range(0)));
    std::vector<uchar> grey(size_t(picture.width()) * size_t(picture.height()));
    BarcodeReader::greyOnWhite(picture, grey.data(), picture.width());
    for (auto _ : state) {
        BarcodeReader::greyOnWhite(picture, grey.data(), picture.width());
        benchmark::ClobberMemory();
    }
}

void Barcode_Part_ReaderProcess(benchmark::State& state)
{
    const QImage grey = BarcodeReader::greyOnWhite(pictureWithCode(int(state.range(0))));
    const auto once = BarcodeReader::readPass(grey, ReaderProtocol::Pass::AllCodes, BarcodeReader::readerProgram());
    for (auto _ : state) {
        const auto codes = BarcodeReader::readPass(grey, ReaderProtocol::Pass::AllCodes, BarcodeReader::readerProgram());
        g_found = g_found && once && codes && codes->size() == 1;
    }
}

// From the menu command to the window with its list filled and row 0 shown.
void Barcode_Window_Opening(benchmark::State& state)
{
    winImageViewer* main = winImageViewer::instance();
    main->mypict = pictureWithCode();
    for (auto _ : state) {
        main->_ImageInfoReadBarcodes_Action();
        QCoreApplication::processEvents();
        state.PauseTiming();
        winBarcode* window = winBarcode::existing();
        g_found = g_found && window && window->codes().size() == 1;
        delete window;
        state.ResumeTiming();
    }
}

// The picture area at the form's size, showing the outlined picture.
void Barcode_Canvas1_Paint(benchmark::State& state)
{
    winImageViewer* main = winImageViewer::instance();
    main->mypict = pictureWithCode();
    main->_ImageInfoReadBarcodes_Action();
    winBarcode* window = winBarcode::existing();
    QImage target(window->Canvas1->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        window->Canvas1_Paint(painter);
    }
    delete window;
}

// The same picture (the window's outlined one) into the same rectangle.
void Barcode_Bare_DrawImage(benchmark::State& state)
{
    winImageViewer* main = winImageViewer::instance();
    main->mypict = pictureWithCode();
    main->_ImageInfoReadBarcodes_Action();
    winBarcode* window = winBarcode::existing();
    const QImage picture = window->imageToDraw;
    const QSize canvas = window->Canvas1->size();
    delete window;
    const QSize fitted = BarcodeSelection::fittedSize(picture.size(), canvas);
    QImage target(canvas, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QRect(QPoint(0, 0), fitted), picture);
    }
}

BENCHMARK(Barcode_Library_ReadBarcodes)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->UseRealTime();
BENCHMARK(Barcode_Program_Read)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->UseRealTime();
BENCHMARK(Barcode_Memcpy)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(9)->UseRealTime();
BENCHMARK(Barcode_Library_ReadBarcodes)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->UseRealTime();
BENCHMARK(Barcode_Program_Read)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->UseRealTime();
BENCHMARK(Barcode_Memcpy)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(9)->UseRealTime();
BENCHMARK(Barcode_Part_GreyOnWhite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(Barcode_Part_ReaderProcess)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->UseRealTime();
BENCHMARK(Barcode_Part_ReaderProcess)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(Barcode_Window_Opening)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(Barcode_Canvas1_Paint)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(Barcode_Bare_DrawImage)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

// The reader program's memory conditions for this process too: its huge
// pages (a tunable glibc reads at start, hence the new start) and its heap.
void takeTheReadersMemory(char** argv)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (!tunables || !std::strstr(tunables, ReaderMemory::kHugePages)) {
        const std::string value = tunables && *tunables ? std::string(tunables) + ":" + ReaderMemory::kHugePages
                                                         : std::string(ReaderMemory::kHugePages);
        setenv("GLIBC_TUNABLES", value.c_str(), 1);
        execv("/proc/self/exe", argv);
        std::printf("This benchmark could not start again with huge pages: the sides are not alike.\n");
    }
    ReaderMemory::keepFreedBuffers();
}

} // namespace

int main(int argc, char** argv)
{
    takeTheReadersMemory(argv);
    // The repetitions of every case interleave unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZelvinOCR app(argc, argv);
    auto scripted = std::make_unique<ScriptedUi>();
    ScriptedUi* ui = scripted.get();
    Ui::install(std::move(scripted));
    Startup::_EarlyStartup(app, argv[0]);
    winImageViewer::instance();
    std::printf("Load average at the start: %s\n", BenchSupport::loadAverage().c_str());
    const int rc = BenchSupport::runRecorded(argc, argv, [](const std::map<std::string, double>& m) {
        const double opening = BenchSupport::find(m, "Barcode_Window_Opening");
        const double paint = BenchSupport::find(m, "Barcode_Canvas1_Paint");
        const double bare = BenchSupport::find(m, "Barcode_Bare_DrawImage");
        std::printf("\nLoad average at the end: %s\n", BenchSupport::loadAverage().c_str());
        std::printf("Both sides: GLIBC_TUNABLES=%s, freed buffers kept in the heap\n", std::getenv("GLIBC_TUNABLES"));
        std::printf("%-8s %12s %12s %7s %12s  %s\n", "read", "program ms", "library ms", "ratio", "memcpy ms",
                    "target <= 1.2x");
        for (int size : {0, 1}) {
            const std::string arg = "/" + std::to_string(size);
            const double library = BenchSupport::find(m, "Barcode_Library_ReadBarcodes" + arg);
            const double program = BenchSupport::find(m, "Barcode_Program_Read" + arg);
            const double floor = BenchSupport::find(m, "Barcode_Memcpy" + arg);
            if (library > 0 && program > 0)
                std::printf("%-8s %12.2f %12.2f %7.2f %12.3f  %s\n", caseName(size), program, library,
                            program / library, floor, program <= 1.2 * library ? "met" : "MISSED");
        }
        if (opening > 0)
            std::printf("Whole opening of the Read Barcodes window: %.0f ms\n", opening);
        if (paint > 0 && bare > 0)
            std::printf("Canvas1 repaint %.3f ms, bare drawImage %.3f ms: %.2fx (target <= 1.5x: %s)\n", paint, bare,
                        paint / bare, paint <= 1.5 * bare ? "met" : "MISSED");
        std::printf("The code was found every time: %s\n", g_found ? "yes" : "NO");
    });
    if (!ui->messages.isEmpty())
        std::printf("Messages: %s\n", qPrintable(ui->messages.join(QStringLiteral(" | "))));
    delete winBarcode::existing();
    delete winImageViewer::existing();
    return rc;
}
