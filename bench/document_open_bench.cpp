// Opening a 24-megapixel JPEG up to the first paint of the view, beside
// GraphicsMagick's own decode of the same file; and the memory a picture of
// that size costs while it is open with its undo copy.
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "canvas/customcanvas.h"
#include "platform/magickbridge.h"
#include "platform/magicksetup.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <Magick++.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const QString& jpegPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage p(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                line[x] = qRgb((x / 7) % 256, (y / 5) % 256, ((x + y) / 11) % 256);
        }
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        p.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

// What the process holds right now.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_GraphicsMagickDecode(benchmark::State& state)
{
    const std::string path = jpegPath().toStdString();
    MagickSetup::ReadPermit permit(jpegPath());
    for (auto _ : state) {
        Magick::Image image;
        image.read(path);
        benchmark::DoNotOptimize(image.columns());
    }
}

// The decode and the hand-over to a picture, without the window.
void BM_ReadIntoPicture(benchmark::State& state)
{
    for (auto _ : state) {
        const MagickBridge::Loaded loaded = MagickBridge::readFile(jpegPath());
        benchmark::DoNotOptimize(loaded.picture.constBits());
    }
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    winImageViewer* w = winImageViewer::instance();
    App()->documentArguments = {jpegPath()};
    for (auto _ : state) {
        w->CommandLineLoad();
        const QPixmap shown = w->Canvas1->grab();
        benchmark::DoNotOptimize(shown.cacheKey());
    }
    if (w->mypict.size() != QSize(kWidth, kHeight))
        state.SkipWithError("the picture did not open");
}

// Run last: the peak of the process after a 24-megapixel document and its
// undo copy have both been changed, against its 96 MB of pixels.
void BM_PeakMemoryWithUndo(benchmark::State& state)
{
    winImageViewer* w = winImageViewer::instance();
    App()->documentArguments = {jpegPath()};
    for (auto _ : state) {
        w->CommandLineLoad();
        w->takeUndoCopy();
        w->mypict.fill(Qt::white); // the document now differs from its undo copy
        benchmark::DoNotOptimize(w->mypict.constBits());
    }
    const double pixelsMb = kWidth * double(kHeight) * 4 / (1024 * 1024);
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["picture_MB"] = pixelsMb;
    state.counters["peak_over_picture"] = peakMegabytes() / pixelsMb;
    // Open with its undo copy, after the decode's transient buffers are gone.
    state.counters["resident_MB"] = residentMegabytes();
    state.counters["resident_over_picture"] = residentMegabytes() / pixelsMb;
}

} // namespace

BENCHMARK(BM_GraphicsMagickDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadIntoPicture)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeakMemoryWithUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZelvinOCR app(argc, argv);
    Startup::_EarlyStartup(app, argv[0]);
    jpegPath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete SharedInstance<winImageViewer>::existing();
    return 0;
}
