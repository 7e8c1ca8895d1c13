// Painting the image view: the cost must follow the visible area, not the
// picture. Paints the real 850 x 587 view of the main window for a 1-megapixel
// and a 100-megapixel picture at zoom 0.2, 1 and 8, scrolled to the middle.
// At zoom 0.2 the 1-megapixel picture covers only 200 x 200 of the view, so a
// 12.5-megapixel picture (4250 x 2935, exactly the view at 0.2) is painted too:
// it shows the same visible area as the 100-megapixel one.
//
//   canvas_paint_bench --benchmark_filter=Paint
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "canvas/customcanvas.h"
#include "canvas/viewpainter.h"
#include "benchapp.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>

namespace {

QSize pictureSize(int megapixels)
{
    switch (megapixels) {
    case 1:
        return {1000, 1000};
    case 12:
        return {4250, 2935};
    default:
        return {10000, 10000};
    }
}

// Filled with a pattern so that no pixel is special.
const QImage& picture(int megapixels)
{
    static std::map<int, QImage> pictures;
    QImage& p = pictures[megapixels];
    if (p.isNull()) {
        const QSize size = pictureSize(megapixels);
        p = QImage(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
        }
    }
    return p;
}

// The main window showing the picture at the zoom, scrolled half-way.
winImageViewer* viewOf(int megapixels, double zoom)
{
    winImageViewer* w = winImageViewer::instance();
    w->mypict = picture(megapixels);
    w->Canvas1->setZoomFactor(zoom);
    w->UpdateScrollbars();
    w->hScrollbar->setValue(w->hScrollbar->maximum() / 2);
    w->vScrollbar->setValue(w->vScrollbar->maximum() / 2);
    return w;
}

// args: megapixels, zoom x 10
void Paint(benchmark::State& state)
{
    const int megapixels = static_cast<int>(state.range(0));
    const double zoom = static_cast<double>(state.range(1)) / 10.0;
    winImageViewer* w = viewOf(megapixels, zoom);
    QImage target(w->Canvas1->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w->Canvas1->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    const QSize size = pictureSize(megapixels);
    const qint64 visible = std::min<qint64>(850, qint64(size.width() * zoom))
        * std::min<qint64>(587, qint64(size.height() * zoom));
    state.SetItemsProcessed(state.iterations() * visible); // visible pixels per second
    state.SetLabel(QStringLiteral("%1 x %2 at zoom %3").arg(size.width()).arg(size.height()).arg(zoom).toStdString());
}
BENCHMARK(Paint)
    ->ArgsProduct({{1, 100}, {2, 10, 80}})
    ->Args({12, 2})
    ->Unit(benchmark::kMicrosecond);

// The picture alone, without the widget around it: args as Paint.
void DrawPicture(benchmark::State& state)
{
    const int megapixels = static_cast<int>(state.range(0));
    const double zoom = static_cast<double>(state.range(1)) / 10.0;
    const QImage& p = picture(megapixels);
    const qint64 offsetX = std::max<qint64>(0, qint64(p.width() * zoom) - 850) / 2;
    const qint64 offsetY = std::max<qint64>(0, qint64(p.height() * zoom) - 587) / 2;
    QImage target(850, 587, QImage::Format_ARGB32_Premultiplied);
    QImage buffer;
    for (auto _ : state) {
        QPainter g(&target);
        ViewPainter::drawPicture(g, p, zoom, offsetX, offsetY, target.rect(), buffer);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(DrawPicture)
    ->ArgsProduct({{1, 100}, {2, 10, 80}})
    ->Args({12, 2})
    ->Unit(benchmark::kMicrosecond);

// One Drag tool step and the paint that follows it, on the 100-megapixel picture.
void DragScroll(benchmark::State& state)
{
    const double zoom = static_cast<double>(state.range(0)) / 10.0;
    winImageViewer* w = viewOf(100, zoom);
    w->popMouseAction->setCurrentIndex(CustomCanvas::Drag);
    QImage target(w->Canvas1->size(), QImage::Format_ARGB32_Premultiplied);
    CustomCanvas* canvas = w->Canvas1;
    canvas->mXScroll = w->hScrollbar->value();
    canvas->mYScroll = w->vScrollbar->value();
    canvas->Event_MouseDown(400, 300);
    int step = 0;
    for (auto _ : state) {
        const int x = (step++ % 2) ? 400 : 410;
        canvas->Event_MouseDrag(x, 300);
        canvas->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    canvas->Event_MouseUp(400, 300);
}
BENCHMARK(DragScroll)->Arg(10)->Unit(benchmark::kMicrosecond);

// For comparison: QPainter scaling the picture with a source rectangle, which
// converts the non-premultiplied picture before it draws.
void QtDrawImage(benchmark::State& state)
{
    const int megapixels = static_cast<int>(state.range(0));
    const QImage& p = picture(megapixels);
    QImage target(850, 587, QImage::Format_ARGB32_Premultiplied);
    const QRectF source(p.width() / 2 - 425, p.height() / 2 - 293, 850, 587);
    for (auto _ : state) {
        QPainter g(&target);
        g.drawImage(QRectF(0, 0, 850, 587), p, source);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(QtDrawImage)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::BenchApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
