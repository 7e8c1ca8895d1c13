// The main window's image operations on one 24-megapixel picture (6000 x 4000):
// the own per-pixel algorithms beside a plain copy of the picture's bytes, and
// the GraphicsMagick route split into its two conversions and the operation.
//
//   build-imageops/bin/imageops_bench
//   build-imageops/bin/imageops_bench --benchmark_filter=Prism
//
// Every target is set against a memcpy of the picture into an existing
// picture, whose cost is the memory traffic alone (a copy into a new picture
// is mostly page faults, and a share of a slower command looks better):
// posterize, prism and white balance within 4x of it; on the library route
// the two conversions together (each reads one picture and writes the other,
// 1.5x a memcpy's bytes) and the round trip each within 4x of it; Negative
// within 2x of the library's negate alone. The _Cold runs give the process's
// kept memory back before each round: the first command after a pause.
// Despeckle: the program's own copy of the library's filter (Own_) against
// the library's route (Command_), on the photo and on it at 2400 x 1600; the
// two give the same pixels (checked before the run on a cut-out).
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "imageops/despeckle.h"
#include "imageops/emboss.h"
#include "imageops/equalization.h"
#include "platform/magick/magickroute.h"
#include "imageops/pixelalgorithms.h"
#include "imageops/quarterturns.h"
#include "kit/kitparallel.h"
#include "kit/rawbitmap.h"
#include "platform/magick/magickbridge.h"
#include "platform/magick/magicksetup.h"
#include "platform/backgroundwork.h"
#include "platform/picturememory.h"

#include <Magick++.h>
#include <QAction>
#include <QImage>
#include "benchapp.h"
#include "benchphoto.h"
#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A second picture of the same size (the blend's colour picture).
const QImage& mirroredPhoto()
{
    static const QImage mirrored = BenchSupport::photo().picture.mirrored(true, false);
    return mirrored;
}



void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

// ---- Baselines: the picture's bytes copied once ----

void Copy_NewPicture(benchmark::State& state)
{
    const QImage& picture = BenchSupport::photo().picture;
    for (auto _ : state) {
        QImage copy = picture.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
    setBytes(state);
}

void Copy_Memcpy(benchmark::State& state)
{
    const QImage& picture = BenchSupport::photo().picture;
    QImage target(picture.size(), QImage::Format_ARGB32);
    target.fill(1);
    for (auto _ : state) {
        std::memcpy(target.bits(), picture.constBits(), size_t(picture.sizeInBytes()));
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

// A fresh buffer got as the kit's are (huge pages where the system has them).
void Copy_NewHugePicture(benchmark::State& state)
{
    const QImage& picture = BenchSupport::photo().picture;
    for (auto _ : state) {
        QImage copy = KitPixels::NewPicture(picture.width(), picture.height());
        std::memcpy(copy.bits(), picture.constBits(), size_t(picture.sizeInBytes()));
        benchmark::DoNotOptimize(copy.constBits());
    }
    setBytes(state);
}

// ---- Own per-pixel algorithms ----

void Own_Posterize(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = PixelAlgorithms::posterize(BenchSupport::photo().picture, 5);
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}

void Own_WhiteBalance(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = PixelAlgorithms::autoWhiteBalance(BenchSupport::photo().picture, 1.4, 10);
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}

void Own_Prism(benchmark::State& state)
{
    for (auto _ : state) {
        QImage target(kWidth, kHeight, QImage::Format_ARGB32);
        PixelAlgorithms::fractalTransform(BenchSupport::photo().picture, target, 1);
        benchmark::DoNotOptimize(target.constBits());
    }
    setBytes(state);
}

void Own_Prism_OneThread(benchmark::State& state)
{
    KitParallel::SetThreadLimit(1);
    for (auto _ : state) {
        QImage target(kWidth, kHeight, QImage::Format_ARGB32);
        PixelAlgorithms::fractalTransform(BenchSupport::photo().picture, target, 1);
        benchmark::DoNotOptimize(target.constBits());
    }
    KitParallel::SetThreadLimit(0);
    setBytes(state);
}

void Own_PencilDodge(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = PixelAlgorithms::colourDodge(BenchSupport::photo().picture, mirroredPhoto());
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}

void Own_PencilBlend(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = PixelAlgorithms::blendWithColor(BenchSupport::photo().picture, mirroredPhoto(), 6.0);
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}

void Own_DetectSkew(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PixelAlgorithms::detectSkewAngle(BenchSupport::photo().picture));
    setBytes(state);
}

// ---- The library route: conversions and operations apart, then whole ----

// For comparison only: the two conversions done straight on the library's
// pixel cache (one region of the whole picture, rows split over the cores),
// to show what the bridge could cost. Checked against the bridge below.
namespace DirectCache {

QImage toQImage(const Magick::Image& image)
{
    const int w = int(image.columns()), h = int(image.rows());
    QImage out(w, h, QImage::Format_ARGB32);
    MagickLib::ExceptionInfo exception;
    MagickLib::GetExceptionInfo(&exception);
    const MagickLib::PixelPacket* px = MagickLib::AcquireImagePixels(image.constImage(), 0, 0, w, h, &exception);
    MagickLib::DestroyExceptionInfo(&exception);
    const bool matte = image.constImage()->matte;
    KitParallel::ForBands(h, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(w), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const MagickLib::PixelPacket* in = px + size_t(y) * size_t(w);
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const MagickLib::PixelPacket& p = in[x];
                const unsigned a = matte ? (MaxRGB - p.opacity) / 257U : 255U;
                o[x] = (a << 24) | (unsigned(p.red / 257U) << 16) | (unsigned(p.green / 257U) << 8) | unsigned(p.blue / 257U);
            }
        }
    });
    return out;
}

Magick::Image fromQImage(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    MagickLib::ImageInfo* info = MagickLib::CloneImageInfo(nullptr);
    MagickLib::Image* raw = MagickLib::AllocateImage(info);
    MagickLib::DestroyImageInfo(info);
    raw->columns = w;
    raw->rows = h;
    raw->matte = 1;
    MagickLib::PixelPacket* px = MagickLib::SetImagePixels(raw, 0, 0, w, h);
    KitParallel::ForBands(h, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(w), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            MagickLib::PixelPacket* o = px + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const QRgb p = in[x];
                o[x].red = MagickLib::Quantum(257U * qRed(p));
                o[x].green = MagickLib::Quantum(257U * qGreen(p));
                o[x].blue = MagickLib::Quantum(257U * qBlue(p));
                o[x].opacity = MagickLib::Quantum(MaxRGB - 257U * qAlpha(p));
            }
        }
    });
    MagickLib::SyncImagePixels(raw);
    return Magick::Image(raw);
}

} // namespace DirectCache

void Direct_FromQImage(benchmark::State& state)
{
    for (auto _ : state) {
        Magick::Image image = DirectCache::fromQImage(BenchSupport::photo().picture);
        benchmark::DoNotOptimize(image.columns());
    }
    setBytes(state);
}

void Direct_ToQImage(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = DirectCache::toQImage(BenchSupport::photo().magick);
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}

void Bridge_FromQImage(benchmark::State& state)
{
    for (auto _ : state) {
        Magick::Image image = MagickBridge::fromQImage(BenchSupport::photo().picture);
        benchmark::DoNotOptimize(image.columns());
    }
    setBytes(state);
}

void Bridge_ToQImage(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = MagickBridge::toQImage(BenchSupport::photo().magick);
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}

// The picture to the library and back, as every library command does
// around its operation.
void Bridge_RoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        Magick::Image image = MagickBridge::fromQImage(BenchSupport::photo().picture);
        QImage out = MagickBridge::takeQImage(image);
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}

// The same on a process that has held no large picture for a while: the
// memory a moment ago's pictures left is given back before each round.
void Bridge_RoundTrip_Cold(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PictureMemory::releaseSpares();
        state.ResumeTiming();
        Magick::Image image = MagickBridge::fromQImage(BenchSupport::photo().picture);
        QImage out = MagickBridge::takeQImage(image);
        benchmark::DoNotOptimize(out.constBits());
        state.PauseTiming();
        out = QImage();
        state.ResumeTiming();
    }
    setBytes(state);
}

template <typename Op>
void magickOnly(benchmark::State& state, Op op)
{
    BenchSupport::timeLibraryOperation(state, BenchSupport::photo().magick, op);
    setBytes(state);
}

template <typename Op>
void magickCommand(benchmark::State& state, Op op)
{
    for (auto _ : state) {
        QImage out = throughMagick(BenchSupport::photo().picture, op);
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}

// The first library command after a pause: no memory of an earlier one to reuse.
template <typename Op>
void magickCommandCold(benchmark::State& state, Op op)
{
    for (auto _ : state) {
        state.PauseTiming();
        PictureMemory::releaseSpares();
        state.ResumeTiming();
        QImage out = throughMagick(BenchSupport::photo().picture, op);
        benchmark::DoNotOptimize(out.constBits());
        state.PauseTiming();
        out = QImage();
        state.ResumeTiming();
    }
    setBytes(state);
}

void Op_Flip(benchmark::State& s) { magickOnly(s, [](Magick::Image& i) { i.flip(); }); }
void Op_Flop(benchmark::State& s) { magickOnly(s, [](Magick::Image& i) { i.flop(); }); }
void Op_Negate(benchmark::State& s) { magickOnly(s, [](Magick::Image& i) { i.negate(false); }); }
void Op_Rotate90(benchmark::State& s) { magickOnly(s, [](Magick::Image& i) { i.rotate(90.0); }); }
void Op_Despeckle(benchmark::State& s) { magickOnly(s, [](Magick::Image& i) { i.despeckle(); }); }
void Command_Flip(benchmark::State& s) { magickCommand(s, [](Magick::Image& i) { i.flip(); }); }
void Command_Flop(benchmark::State& s) { magickCommand(s, [](Magick::Image& i) { i.flop(); }); }
void Command_Negate(benchmark::State& s) { magickCommand(s, [](Magick::Image& i) { i.negate(false); }); }
void Command_Negate_Cold(benchmark::State& s) { magickCommandCold(s, [](Magick::Image& i) { i.negate(false); }); }
void Command_Rotate90(benchmark::State& s) { magickCommand(s, [](Magick::Image& i) { i.rotate(90.0); }); }
// The menu's quarter turn, done by the program: the same pixels as Command_Rotate90.
void Own_Rotate90(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = QuarterTurns::apply(BenchSupport::photo().picture, 1);
        benchmark::DoNotOptimize(out.constBits());
    }
    setBytes(state);
}
void Command_Despeckle(benchmark::State& s) { magickCommand(s, [](Magick::Image& i) { i.despeckle(); }); }
void Op_GrayScale(benchmark::State& s) { magickOnly(s, [](Magick::Image& i) { i.modulate(100.0, 0.0, 100.0); }); }
void Command_GrayScale(benchmark::State& s) { magickCommand(s, [](Magick::Image& i) { i.modulate(100.0, 0.0, 100.0); }); }

// ---- Despeckle: the program's own copy against the library's ----

// The photo at 2400 x 1600, as command_memory_bench has it.
const QImage& smallPhoto()
{
    static const QImage small = BenchSupport::photo().picture.scaled(2400, 1600);
    return small;
}

void ownDespeckle(benchmark::State& state, const QImage& picture, int threads)
{
    KitParallel::SetThreadLimit(threads);
    for (auto _ : state) {
        QImage out = Despeckle::apply(picture);
        benchmark::DoNotOptimize(out.constBits());
    }
    KitParallel::SetThreadLimit(0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * picture.width() * picture.height() * 4);
}

void Own_Despeckle(benchmark::State& s) { ownDespeckle(s, BenchSupport::photo().picture, 0); }
void Own_Despeckle_OneThread(benchmark::State& s) { ownDespeckle(s, BenchSupport::photo().picture, 1); }
void Own_Despeckle_2400(benchmark::State& s) { ownDespeckle(s, smallPhoto(), 0); }
void Own_Despeckle_2400_OneThread(benchmark::State& s) { ownDespeckle(s, smallPhoto(), 1); }
// The route the command took before: the picture through the library and
// back; 0 threads: as many as the library takes.
void libraryDespeckle(benchmark::State& state, const QImage& picture, int threads)
{
    const auto before = MagickLib::GetMagickResourceLimit(MagickLib::ThreadsResource);
    if (threads > 0)
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, threads);
    for (auto _ : state) {
        QImage out = throughMagick(picture, [](Magick::Image& i) { i.despeckle(); });
        benchmark::DoNotOptimize(out.constBits());
    }
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, before);
}

void Command_Despeckle_2400(benchmark::State& s) { libraryDespeckle(s, smallPhoto(), 0); }
void Command_Despeckle_2400_OneThread(benchmark::State& s) { libraryDespeckle(s, smallPhoto(), 1); }

// The whole menu command as the user runs it: busy label, undo copy, the
// library route and the view update, on the main window.
void menuCommand(benchmark::State& state, const char* item)
{
    winImageViewer* w = winImageViewer::instance();
    w->mypict = BenchSupport::photo().picture;
    w->recordPictureSize();
    w->ImageIsLoaded();
    for (auto _ : state) {
        state.PauseTiming();
        w->mypict = BenchSupport::photo().picture;
        w->UndoMypict = QImage();
        state.ResumeTiming();
        w->menuItem(QString::fromLatin1(item))->trigger();
        benchmark::DoNotOptimize(w->mypict.constBits());
    }
    setBytes(state);
}
void Window_GrayScale(benchmark::State& s) { menuCommand(s, "ImageGrayScale"); }
void Window_Negative(benchmark::State& s) { menuCommand(s, "ImageNegative"); }
void Window_HorizontalFlip(benchmark::State& s) { menuCommand(s, "ImageHorizontalFlip"); }
void Window_VerticalFlip(benchmark::State& s) { menuCommand(s, "ImageVerticalFlip"); }
void Window_Despeckle(benchmark::State& s) { menuCommand(s, "ImageDespeckle"); }
void Window_Enhance(benchmark::State& s) { menuCommand(s, "ImageEnhance"); }
void Window_Emboss(benchmark::State& s) { menuCommand(s, "ImageEmboss"); }
void Window_EdgeHigh(benchmark::State& s) { menuCommand(s, "EdgeEnhancementHigh"); }

// Emboss of a picture state.range(0) wide, 2/3 as tall: the library's of the
// whole picture, the library's in bands (the command's route before Emboss
// was the program's own), and the program's own (the menu command's route,
// on all threads and on one), each on the worker thread, where the command
// runs it.
const QImage& embossPicture(int width)
{
    static std::map<int, QImage> pictures;
    QImage& picture = pictures[width];
    if (picture.isNull())
        picture = width == kWidth ? BenchSupport::photo().picture
                                  : BenchSupport::photo().picture.scaled(width, width * 2 / 3);
    return picture;
}

// The library's emboss a band of rows at a time, twice over: every band
// convolved by the library and counted, then convolved again, levelled with
// the whole picture's map, and written.
QImage libraryEmbossInBands(const QImage& picture)
{
    const int size = Emboss::kernelWidth(0.0);
    const std::vector<double> weights = Emboss::kernel(size, 1.0);
    const int rows = bandRows(picture, RowReach{size});
    const int width = picture.width();
    const int height = picture.height();
    const auto convolved = [&](int top, auto&& use) {
        const int end = std::min(height, top + rows);
        const int from = std::max(0, top - size);
        const int to = std::min(height, end + size);
        Magick::Image band = MagickBridge::fromRows(picture, from, to - from);
        band.convolve(unsigned(size), weights.data());
        band.modifyImage();
        MagickLib::PixelPacket* pixels = band.getPixels(0, top - from, unsigned(width), unsigned(end - top));
        std::vector<Equalization::Quantums> levels(std::size_t(width) * (end - top));
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] = {pixels[i].blue, pixels[i].green, pixels[i].red, pixels[i].opacity};
        use(levels);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            pixels[i].red = levels[i].red;
            pixels[i].green = levels[i].green;
            pixels[i].blue = levels[i].blue;
            pixels[i].opacity = levels[i].opacity;
        }
        band.syncPixels();
        return band;
    };
    Equalization::Histogram histogram;
    for (int top = 0; top < height; top += rows)
        convolved(top, [&](const std::vector<Equalization::Quantums>& l) { histogram.add(l.data(), l.size(), true); });
    const Equalization::Levels levels(histogram, true);
    QImage result = PictureMemory::newPicture(width, height);
    for (int top = 0; top < height; top += rows) {
        const Magick::Image band =
            convolved(top, [&](std::vector<Equalization::Quantums>& l) { levels.apply(l.data(), l.size()); });
        MagickBridge::rowsInto(band, std::min(top, size), std::min(rows, height - top), result, top);
    }
    return result;
}

void Emboss_Whole(benchmark::State& s)
{
    const QImage& picture = embossPicture(int(s.range(0)));
    for (auto _ : s) {
        QImage out = BackgroundWork::run(
            [&] { return throughMagick(picture, [](Magick::Image& i) { i.emboss(0.0, 1.0); }); });
        benchmark::DoNotOptimize(out.constBits());
    }
}

void Emboss_Banded(benchmark::State& s)
{
    const QImage& picture = embossPicture(int(s.range(0)));
    for (auto _ : s) {
        QImage out = BackgroundWork::run([&] { return libraryEmbossInBands(picture); });
        benchmark::DoNotOptimize(out.constBits());
    }
}

void Emboss_Own(benchmark::State& s)
{
    const QImage& picture = embossPicture(int(s.range(0)));
    for (auto _ : s) {
        QImage out = BackgroundWork::run([&] { return Emboss::emboss(picture, 0.0, 1.0); });
        benchmark::DoNotOptimize(out.constBits());
    }
}

void Emboss_Own_OneThread(benchmark::State& s)
{
    const QImage& picture = embossPicture(int(s.range(0)));
    for (auto _ : s) {
        QImage out = BackgroundWork::run([&] { return Emboss::emboss(picture, 0.0, 1.0, 1); });
        benchmark::DoNotOptimize(out.constBits());
    }
}

// Medians of five repetitions: one run on a shared machine says little.
#define OPS_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)

OPS_BENCH(Copy_NewPicture);
OPS_BENCH(Copy_Memcpy);
OPS_BENCH(Copy_NewHugePicture);
OPS_BENCH(Own_Posterize);
OPS_BENCH(Own_WhiteBalance);
OPS_BENCH(Own_Prism);
OPS_BENCH(Own_Prism_OneThread);
OPS_BENCH(Own_PencilDodge);
OPS_BENCH(Own_PencilBlend);
OPS_BENCH(Own_DetectSkew);
OPS_BENCH(Bridge_FromQImage);
OPS_BENCH(Bridge_ToQImage);
OPS_BENCH(Bridge_RoundTrip);
OPS_BENCH(Bridge_RoundTrip_Cold);
OPS_BENCH(Direct_FromQImage);
OPS_BENCH(Direct_ToQImage);
OPS_BENCH(Op_Flip);
OPS_BENCH(Command_Flip);
OPS_BENCH(Op_Flop);
OPS_BENCH(Command_Flop);
OPS_BENCH(Op_Negate);
OPS_BENCH(Command_Negate);
OPS_BENCH(Command_Negate_Cold);
OPS_BENCH(Op_Rotate90);
OPS_BENCH(Command_Rotate90);
OPS_BENCH(Own_Rotate90);
OPS_BENCH(Op_Despeckle);
OPS_BENCH(Command_Despeckle);
OPS_BENCH(Own_Despeckle);
OPS_BENCH(Own_Despeckle_OneThread);
OPS_BENCH(Own_Despeckle_2400);
OPS_BENCH(Own_Despeckle_2400_OneThread);
OPS_BENCH(Command_Despeckle_2400);
OPS_BENCH(Command_Despeckle_2400_OneThread);
OPS_BENCH(Op_GrayScale);
OPS_BENCH(Command_GrayScale);
OPS_BENCH(Window_GrayScale);
OPS_BENCH(Window_Negative);
OPS_BENCH(Window_HorizontalFlip);
OPS_BENCH(Window_VerticalFlip);
OPS_BENCH(Window_Despeckle);
OPS_BENCH(Window_Enhance);
OPS_BENCH(Window_Emboss);
OPS_BENCH(Window_EdgeHigh);
OPS_BENCH(Emboss_Whole)->Arg(2400)->Arg(kWidth);
OPS_BENCH(Emboss_Banded)->Arg(2400)->Arg(kWidth);
OPS_BENCH(Emboss_Own)->Arg(2400)->Arg(kWidth);
OPS_BENCH(Emboss_Own_OneThread)->Arg(2400)->Arg(kWidth);


void printComparison(const std::map<std::string, double>& m)
{
    std::printf("\nThreads: %u hardware threads\n", std::thread::hardware_concurrency());
    const double copyNew = BenchSupport::find(m, "Copy_NewPicture"), copyMem = BenchSupport::find(m, "Copy_Memcpy");
    const double copyHuge = BenchSupport::find(m, "Copy_NewHugePicture");
    if (copyMem <= 0) {
        std::printf("\nNo memcpy baseline: run Copy_Memcpy with the others for the targets.\n");
    } else {
        std::printf("\nBaseline: memcpy into an existing picture %.2f ms (a copy into a new picture %.2f ms, into a new "
                    "huge-page picture %.2f ms)\n", copyMem, copyNew, copyHuge);
        std::printf("%-22s %10s  %12s  %s\n", "own algorithm", "ms", "/ memcpy", "target <= 4x");
        for (const char* name : {"Own_Posterize", "Own_WhiteBalance", "Own_Prism", "Own_Prism_OneThread",
                                 "Own_PencilDodge", "Own_PencilBlend"}) {
            const double t = BenchSupport::find(m, name);
            if (t > 0)
                std::printf("%-22s %10.2f  %11.2fx  %s\n", name, t, t / copyMem, t / copyMem <= 4.0 ? "met" : "MISSED");
        }
    }
    const double from = BenchSupport::find(m, "Bridge_FromQImage"), to = BenchSupport::find(m, "Bridge_ToQImage");
    if (from > 0 && to > 0) {
        std::printf("\nConversions: picture to library %.2f ms, back %.2f ms", from, to);
        if (copyMem > 0)
            std::printf(", together %.2fx of a memcpy (target <= 4x: %s)", (from + to) / copyMem,
                        (from + to) / copyMem <= 4.0 ? "met" : "MISSED");
        std::printf("\n%-12s %10s %10s  %14s\n", "operation", "op ms", "command ms", "conversions");
        for (const char* op : {"Flip", "Flop", "Negate", "Rotate90", "Despeckle", "GrayScale"}) {
            const double o = BenchSupport::find(m, std::string("Op_") + op), c = BenchSupport::find(m, std::string("Command_") + op);
            if (o <= 0 || c <= 0)
                continue;
            std::printf("%-12s %10.2f %10.2f  %13.0f%% of the command\n", op, o, c, (from + to) / c * 100.0);
        }
    }
    const double trip = BenchSupport::find(m, "Bridge_RoundTrip");
    const double tripCold = BenchSupport::find(m, "Bridge_RoundTrip_Cold");
    for (const auto& [what, t] : {std::pair{"", trip}, std::pair{" (memory given back first)", tripCold}}) {
        if (t <= 0 || copyMem <= 0)
            continue;
        std::printf("\nRound trip to the library and back%s %.2f ms: %.2fx of a memcpy (target <= 4x: %s)\n", what, t,
                    t / copyMem, t / copyMem <= 4.0 ? "met" : "MISSED");
    }
    std::printf("\n");
    const double negate = BenchSupport::find(m, "Op_Negate");
    for (const auto& [name, what] : {std::pair{"Command_Negate", ""}, std::pair{"Command_Negate_Cold", " (memory given back first)"}}) {
        const double negative = BenchSupport::find(m, name);
        if (negate > 0 && negative > 0)
            std::printf("Negative through the library%s %.2f ms: %.2fx of its negate alone, %.2f ms (target <= 2x: %s)\n",
                        what, negative, negative / negate, negate, negative / negate <= 2.0 ? "met" : "MISSED");
    }
    const double ownBig = BenchSupport::find(m, "Own_Despeckle"), libBig = BenchSupport::find(m, "Command_Despeckle");
    const double ownSmall = BenchSupport::find(m, "Own_Despeckle_2400"), libSmall = BenchSupport::find(m, "Command_Despeckle_2400");
    for (const auto& [size, own, lib] : {std::tuple{"6000 x 4000", ownBig, libBig}, std::tuple{"2400 x 1600", ownSmall, libSmall}}) {
        if (own > 0 && lib > 0)
            std::printf("Despeckle %s: own %.2f ms, through the library %.2f ms: %.1fx faster\n", size, own, lib, lib / own);
    }
    const double ownOne = BenchSupport::find(m, "Own_Despeckle_2400_OneThread");
    const double libOne = BenchSupport::find(m, "Command_Despeckle_2400_OneThread");
    if (ownOne > 0 && libOne > 0)
        std::printf("Despeckle 2400 x 1600 on one thread: own %.2f ms, through the library %.2f ms: %.1fx faster\n",
                    ownOne, libOne, libOne / ownOne);
    if (ownBig > 0 && copyMem > 0)
        std::printf("Own Despeckle 6000 x 4000: %.2fx of a memcpy\n", ownBig / copyMem);
    std::printf("Load average: %s\n", BenchSupport::loadAverage().c_str());
    const double wGrey = BenchSupport::find(m, "Window_GrayScale"), wNeg = BenchSupport::find(m, "Window_Negative");
    if (wGrey > 0 && wNeg > 0)
        std::printf("\nWhole menu commands on the main window: Gray Scale %.2f ms, Negative %.2f ms\n", wGrey, wNeg);
    const double dFrom = BenchSupport::find(m, "Direct_FromQImage"), dTo = BenchSupport::find(m, "Direct_ToQImage");
    if (dFrom > 0 && dTo > 0) {
        std::printf("\nStraight on the pixel cache the conversions would take %.2f ms and %.2f ms:\n", dFrom, dTo);
        for (const char* op : {"Flip", "Flop", "Negate", "Rotate90", "Despeckle", "GrayScale"}) {
            const double o = BenchSupport::find(m, std::string("Op_") + op);
            if (o > 0)
                std::printf("%-12s conversions %5.0f%% of the command\n", op, 100.0 * (dFrom + dTo) / (dFrom + dTo + o));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    {
        // The direct transfer must give exactly the bridge's pixels, or its figures mean nothing.
        MagickSetup::initialise();
        const QImage small = BenchSupport::photoLikePicture().copy(0, 0, 300, 200);
        const Magick::Image viaBridge = MagickBridge::fromQImage(small);
        const bool same = DirectCache::toQImage(viaBridge) == MagickBridge::toQImage(viaBridge)
            && MagickBridge::toQImage(DirectCache::fromQImage(small)) == small;
        std::printf("Direct pixel-cache transfer %s the bridge's pixels\n", same ? "matches" : "DOES NOT MATCH");
        // The own Despeckle must give the library's pixels, or its figures mean nothing.
        const QImage cut = BenchSupport::photoLikePicture().copy(2700, 1800, 600, 400);
        const bool despeckleSame = Despeckle::apply(cut) == throughMagick(cut, [](Magick::Image& i) { i.despeckle(); });
        std::printf("Own Despeckle %s the library's pixels\n", despeckleSame ? "matches" : "DOES NOT MATCH");
    }
    const int code = BenchSupport::runRecorded(argc, argv, printComparison);
    return code;
}
