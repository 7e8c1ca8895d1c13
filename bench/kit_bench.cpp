// The picture-effect kit beside the nearest GraphicsMagick operation, on one
// 24-megapixel picture (6000 x 4000) in the same run, and the per-pixel
// effects beside a plain byte copy of the picture.
//
//   build-kit/bin/kit_bench                  all benchmarks, then a comparison table
//   build-kit/bin/kit_bench --benchmark_filter=Blur
//
// Targets (DESIGN section 7 and the kit's brief): every kit effect at least
// 3x faster than its GraphicsMagick counterpart on 8 cores, and every
// per-pixel effect within 4x of copying the picture's bytes once.
#include "kit/kit.h"
#include "platform/magick/magickbridge.h"
#include "platform/magick/magicksetup.h"

#include <Magick++.h>
#include <QImage>
#include "benchphoto.h"
#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times picture effects on one shared photo: most kit effects go through runKit, the
// GraphicsMagick operations through runMagick, and the matrix filter and the picture conversions
// run loops of their own. The two source bitmaps are built on first use, outside the timed loops,
// and shared by the later benchmarks, so no benchmark may change them. KIT_BENCH registers each
// function under its own name. main passes printComparison to BenchSupport::runRecorded, and
// printComparison looks the times up by those names to print its tables, so a renamed function
// needs the same change there.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBlurRadius = 30;
// The kit takes this as BrushSize and GraphicsMagick as the oilPaint radius, so a change here
// moves both sides together.
constexpr int kOilBrush = 4;

// The photo as the kit's bitmap.
const RawBitmap& photoBitmap()
{
    // A local static: the conversion runs once, at the first call, and the reference stays good
    // for the rest of the run. Callers fetch it before their timed loop, so the conversion is in
    // none of their figures.
    static const RawBitmapPtr bitmap = RawBitmapConverter::FromPicture(BenchSupport::photo().picture);
    return *bitmap;
}

// The photo cut out as an ellipse on a transparent background, its rim
// fading over 40 pixels: the effects that mix neighbours then weight colours
// by alpha.
const RawBitmap& translucentBitmap()
{
    // The new alpha goes into a clone because the opaque benchmarks share the photo's own bitmap.
    static const RawBitmapPtr bitmap = [] {
        RawBitmapPtr b = photoBitmap().Clone();
        const double cx = b->Width() / 2.0, cy = b->Height() / 2.0;
        for (int y = 0; y < b->Height(); ++y) {
            quint8* row = b->Row(y);
            for (int x = 0; x < b->Width(); ++x) {
                const double dx = (x - cx) / cx, dy = (y - cy) / cy;
                // The square root is 0 at the centre and 1 on the ellipse's rim. With cy = 2000
                // this is 50 * (1 - root): 50 at the centre, clamped to 1 and so alpha 255; about
                // 0.5 at root 0.99, half transparent; negative in the corners, clamped to 0. The
                // fade starts at root 0.98, which is 40 rows from the rim on the vertical axis and
                // 60 columns on the horizontal one.
                const double inside = (1.0 - std::sqrt(dx * dx + dy * dy)) * cy / 40.0;
                // Only the alpha byte changes; the colour bytes keep their values even where alpha
                // is 0. The clamp must come before the cast, as converting a double outside the
                // range of quint8 is undefined.
                row[4 * x + 3] = static_cast<quint8>(255.0 * std::clamp(inside, 0.0, 1.0));
            }
        }
        return b;
    }();
    return *bitmap;
}

// fn gets the source read-only and returns a new bitmap. Building the effect object, creating the
// output and releasing it at the end of each round all fall inside the timed loop, so they are
// part of the figure.
template <typename Fn>
void runKit(benchmark::State& state, Fn fn, bool translucent = false)
{
    const RawBitmap& source = translucent ? translucentBitmap() : photoBitmap();
    for (auto _ : state) {
        RawBitmapPtr out = fn(source);
        benchmark::DoNotOptimize(out->Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.ByteCount()));
}

// Here fn changes the image it is handed in place and returns nothing, unlike the functions given
// to runKit.
template <typename Fn>
void runMagick(benchmark::State& state, Fn fn)
{
    BenchSupport::timeLibraryOperation(state, BenchSupport::photo().magick, fn);
    // The size comes from the constants, not from the photo, so they must agree with it: 6000 *
    // 4000 * 4 = 96,000,000 bytes a round. The cast stands first to keep the whole product in 64
    // bits; an int would overflow at the 23rd round.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

// ---- Baselines: the picture's bytes copied once ----

void Copy_NewBitmap(benchmark::State& state)
{
    // Creates its output each round as the effects do, which makes it the baseline for the
    // per-pixel target.
    runKit(state, [](const RawBitmap& s) { return std::make_shared<RawBitmap>(s); });
}

void Copy_Memcpy(benchmark::State& state)
{
    const RawBitmap& source = photoBitmap();
    RawBitmap target(source.Width(), source.Height());
    // Writing every byte beforehand makes the system supply the buffer's memory now; otherwise the
    // first timed memcpy would pay for the page faults too.
    std::memset(target.Data(), 1, target.ByteCount());
    for (auto _ : state) {
        std::memcpy(target.Data(), source.Data(), source.ByteCount());
        // Nothing reads the target afterwards, so this tells the compiler that its contents matter
        // and the copy must stay.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.ByteCount()));
}

// ---- Per-pixel effects ----

void Kit_Brightness(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return BrightnessEffectRaw().Apply(s, 0.2f); });
}
void Kit_Contrast(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return ContrastEffectRaw().Apply(s, 0.3f); });
}
void Kit_Gain(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return GainEffectRaw(0.7f, 0.4f).Apply(s); });
}
void Kit_Invert(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return InvertEffectRaw().Apply(s); });
}
void Kit_Grayscale(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return GrayscaleEffectRaw().Apply(s); });
}
void Kit_Sepia(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return SepiaEffectRaw().Apply(s, 0.3f); });
}
void Kit_Levels(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) {
        // Each colour channel gets a different setting, so the three need different mappings.
        LevelsEffectRaw levels;
        levels.InRangeRed()->Minimum = 20;
        levels.InRangeGreen()->Maximum = 220;
        levels.OutRangeBlue()->Minimum = 30;
        return levels.Apply(s);
    });
}

// ---- Effects with a GraphicsMagick counterpart ----

void Kit_GaussianBlur(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return GaussianBlurEffectRaw(kBlurRadius).Apply(s); });
}
// The trailing true selects the translucent source. printComparison finds this run by adding
// _Translucent to the opaque benchmark's name.
void Kit_GaussianBlur_Translucent(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return GaussianBlurEffectRaw(kBlurRadius).Apply(s); }, true);
}
void Magick_Blur(benchmark::State& state)
{
    // The same radius, and the kit's sigma (radius / 3).
    runMagick(state, [](Magick::Image& i) { i.blur(kBlurRadius, kBlurRadius / 3.0); });
}

void Kit_Convolution3x3(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) {
        ConvolutionEffectRaw effect;
        effect.ConvolutionType = ConvolutionEffectRaw::ConvolutionTypeValues::Sharpen;
        return effect.Apply(s);
    });
}
void Kit_Convolution3x3_Translucent(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) {
        ConvolutionEffectRaw effect;
        effect.ConvolutionType = ConvolutionEffectRaw::ConvolutionTypeValues::Sharpen;
        return effect.Apply(s);
    }, true);
}
void Magick_Convolve3x3(benchmark::State& state)
{
    // The weights add up to 5 - 4 = 1, so flat areas keep their brightness. Being static, the
    // array can be used in the lambda without a capture.
    static const double kernel[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    runMagick(state, [](Magick::Image& i) { i.convolve(3, kernel); });
}

// Shared by the opaque and the translucent run, so that the two differ in their source alone.
RawBitmapPtr oilPaint(const RawBitmap& s)
{
    OilPaintEffectRaw effect;
    effect.MultiprocessingHint = 1;
    effect.BrushSize = kOilBrush;
    effect.Smoothness = 0.7f;
    return effect.Apply(s);
}
void Kit_OilPaint(benchmark::State& state) { runKit(state, oilPaint); }
void Kit_OilPaint_Translucent(benchmark::State& state) { runKit(state, oilPaint, true); }
void Magick_OilPaint(benchmark::State& state)
{
    runMagick(state, [](Magick::Image& i) { i.oilPaint(kOilBrush); });
}

void Kit_Equalize(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return EqualizeEffectRaw().Apply(s); });
}
void Magick_Equalize(benchmark::State& state)
{
    runMagick(state, [](Magick::Image& i) { i.equalize(); });
}

void Kit_ContrastStretch(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) { return ContrastStretchEffectRaw().Apply(s); });
}
void Magick_Normalize(benchmark::State& state)
{
    runMagick(state, [](Magick::Image& i) { i.normalize(); });
}

void Magick_ModulateGrey(benchmark::State& state)
{
    // Saturation 0, with brightness and hue left at 100 percent, takes the colour out; this is the
    // partner of Kit_Grayscale.
    runMagick(state, [](Magick::Image& i) { i.modulate(100, 0, 100); });
}
void Magick_Negate(benchmark::State& state)
{
    runMagick(state, [](Magick::Image& i) { i.negate(); });
}

void Kit_Matrix5x5(benchmark::State& state)
{
    // This filter works from QImage to QImage, so it cannot go through runKit. It is set up once,
    // untimed, and the same object runs every round.
    PictureMatrixMBS filter;
    filter.SourcePicture = BenchSupport::photo().picture;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            filter.Matrix(x, y) = 1;
    filter.Matrix(2, 2) = 2;
    // 24 cells of 1 and a centre of 2 add up to 26, so this scale brings the total weight to 1.
    filter.ScaleFactor = 1.0 / 26.0;
    for (auto _ : state) {
        filter.Run();
        benchmark::DoNotOptimize(filter.DestinationPicture.constBits());
    }
}
void Magick_Convolve5x5(benchmark::State& state)
{
    static double kernel[25];
    for (double& k : kernel)
        k = 1.0 / 26.0;
    // Index 12 is row 2, column 2 (2 * 5 + 2), the centre, as in Kit_Matrix5x5. The loop above
    // resets it on each call, so repeated calls end with the same kernel.
    kernel[12] = 2.0 / 26.0;
    runMagick(state, [](Magick::Image& i) { i.convolve(5, kernel); });
}

// The cost of bringing a picture into the kit's bitmap, which the runKit figures leave out.
void Kit_FromPicture(benchmark::State& state)
{
    const QImage& picture = BenchSupport::photo().picture;
    for (auto _ : state) {
        RawBitmapPtr b = RawBitmapConverter::FromPicture(picture);
        benchmark::DoNotOptimize(b->Data());
    }
}
void Kit_ToPicture(benchmark::State& state)
{
    const RawBitmap& bitmap = photoBitmap();
    for (auto _ : state) {
        QImage p = RawBitmapConverter::ToPicture(bitmap);
        benchmark::DoNotOptimize(p.constBits());
    }
}

// Matches Kit_GaussianBlur except for the thread count, so the gap between them shows what threads
// gain. printComparison has no row for it.
void Kit_GaussianBlur_OneThread(benchmark::State& state)
{
    runKit(state, [](const RawBitmap& s) {
        GaussianBlurEffectRaw effect(kBlurRadius);
        effect.Threads = 1;
        return effect.Apply(s);
    });
}

// Medians of five repetitions: one run on a shared machine says little.
#define KIT_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)

// Real time is used because the library's default CPU time covers the main thread only and would
// miss work done on other threads.
KIT_BENCH(Copy_NewBitmap);
KIT_BENCH(Copy_Memcpy);
KIT_BENCH(Kit_Brightness);
KIT_BENCH(Kit_Contrast);
KIT_BENCH(Kit_Gain);
KIT_BENCH(Kit_Invert);
KIT_BENCH(Kit_Grayscale);
KIT_BENCH(Kit_Sepia);
KIT_BENCH(Kit_Levels);
KIT_BENCH(Kit_GaussianBlur);
KIT_BENCH(Kit_GaussianBlur_OneThread);
KIT_BENCH(Kit_GaussianBlur_Translucent);
KIT_BENCH(Magick_Blur);
KIT_BENCH(Kit_Convolution3x3);
KIT_BENCH(Kit_Convolution3x3_Translucent);
KIT_BENCH(Magick_Convolve3x3);
KIT_BENCH(Kit_OilPaint);
KIT_BENCH(Kit_OilPaint_Translucent);
KIT_BENCH(Magick_OilPaint);
KIT_BENCH(Kit_Equalize);
KIT_BENCH(Magick_Equalize);
KIT_BENCH(Kit_ContrastStretch);
KIT_BENCH(Magick_Normalize);
KIT_BENCH(Magick_ModulateGrey);
KIT_BENCH(Magick_Negate);
KIT_BENCH(Kit_Matrix5x5);
KIT_BENCH(Magick_Convolve5x5);
KIT_BENCH(Kit_FromPicture);
KIT_BENCH(Kit_ToPicture);


void printComparison(const std::map<std::string, double>& m)
{
    std::printf("\nLoad average at the end (other work on the machine skews every figure): %s\n", BenchSupport::loadAverage().c_str());
    std::printf("\nThreads: %u hardware threads; kit limit %d (0 = one per core)\n",
        std::thread::hardware_concurrency(), KitParallel::ThreadLimit());
    std::printf("\n%-22s %10s  %-22s %10s  %8s  %s\n", "kit effect", "ms", "GraphicsMagick", "ms", "speed-up", "target >= 3x");
    const std::pair<const char*, const char*> pairs[] = {
        {"Kit_GaussianBlur", "Magick_Blur"},
        {"Kit_Convolution3x3", "Magick_Convolve3x3"},
        {"Kit_OilPaint", "Magick_OilPaint"},
        {"Kit_Equalize", "Magick_Equalize"},
        {"Kit_ContrastStretch", "Magick_Normalize"},
        {"Kit_Grayscale", "Magick_ModulateGrey"},
        {"Kit_Invert", "Magick_Negate"},
        {"Kit_Matrix5x5", "Magick_Convolve5x5"}, // beyond the brief's list: the 5 x 5 matrix filter
    };
    for (const auto& [kit, gm] : pairs) {
        const double a = BenchSupport::find(m, kit), b = BenchSupport::find(m, gm);
        // A row needs a positive time on both sides, which also keeps the division below away from
        // zero.
        if (a <= 0 || b <= 0)
            continue;
        // Library time over kit time: 20 ms against 90 ms gives 4.5x, met. The verdict uses the
        // unrounded ratio, so 2.96 prints as 3.0x and still reads MISSED.
        std::printf("%-22s %10.2f  %-22s %10.2f  %7.1fx  %s\n", kit, a, gm, b, b / a, b / a >= 3.0 ? "met" : "MISSED");
    }
    std::printf("\n%-22s %10s  %16s  %s\n", "effect", "opaque ms", "translucent ms", "ratio (colours weighted by alpha)");
    // The ratio here is translucent over opaque, so a higher figure means slower, the reverse of
    // the speed-up above.
    for (const char* name : {"Kit_GaussianBlur", "Kit_Convolution3x3", "Kit_OilPaint"}) {
        const double a = BenchSupport::find(m, name), b = BenchSupport::find(m, std::string(name) + "_Translucent");
        if (a > 0 && b > 0)
            std::printf("%-22s %10.2f  %16.2f  %.2fx\n", name, a, b, b / a);
    }
    const double copyNew = BenchSupport::find(m, "Copy_NewBitmap"), copyMem = BenchSupport::find(m, "Copy_Memcpy");
    // Both baselines are divisors below, so without either of them the whole per-pixel table is
    // left out.
    if (copyNew > 0 && copyMem > 0) {
        std::printf("\nBaselines: copy into a new bitmap %.2f ms, memcpy into an existing buffer %.2f ms\n", copyNew, copyMem);
        std::printf("%-22s %10s  %12s  %12s  %s\n", "per-pixel effect", "ms", "/ new copy", "/ memcpy", "target <= 4x (new copy)");
        for (const char* name : {"Kit_Brightness", "Kit_Contrast", "Kit_Gain", "Kit_Invert", "Kit_Grayscale", "Kit_Sepia", "Kit_Levels"}) {
            const double t = BenchSupport::find(m, name);
            if (t <= 0)
                continue;
            // Only the ratio to the new copy decides: with a 10 ms copy, 35 ms is 3.50x and met,
            // 41 ms is 4.10x and MISSED. The memcpy ratio is for information.
            std::printf("%-22s %10.2f  %11.2fx  %11.2fx  %s\n", name, t, t / copyNew, t / copyMem,
                t / copyNew <= 4.0 ? "met" : "MISSED");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("Load average at the start: %s\n", BenchSupport::loadAverage().c_str());
    // The value returned by runRecorded becomes the program's exit code.
    return BenchSupport::runRecorded(argc, argv, printComparison);
}
