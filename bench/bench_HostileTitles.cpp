// A video tile built, and drawn once, with a title made to freeze the layout or to spill out of its
// box: a long text, one long word, a huge font size, many line breaks. Each stays a small part of one
// display frame (16 ms), like a title of the usual length.
//
// Run: build/bin/bench_HostileTitles
#include "HomeFixture.h"
#include "VideoTile.h"
#include "platform/BitmapNode.h"
#include "platform/Stage.h"
#include "platform/StageView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {
QString titleOfKind(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("Sounds of the Old Town");
    case 1:
        return QStringLiteral("word ").repeated(40000);
    case 2:
        return QString(200000, u'x');
    case 3:
        return QStringLiteral("<font size='2000px'>Huge</font>");
    default:
        return QStringLiteral("a<br/>").repeated(50000);
    }
}

DisplayNode* picture() {
    auto* view = new DisplayNode();
    QImage image(360, 203, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    new BitmapNode(image, view);
    return view;
}
} // namespace

static void BM_TileWithTitle(benchmark::State& state) {
    HomeFixture home(QStringLiteral("http://127.0.0.1:9/"), 540, 960);
    const VideoDataPtr record =
        HomeFixture::record(1, QStringLiteral("p.jpg"), 0, 0, titleOfKind(int(state.range(0))));
    state.SetLabel(QList<const char*>{"usual", "200,000 characters", "one long word", "2000px font",
                                      "50,000 line breaks"}
                       .at(state.range(0)));
    for (auto _ : state) {
        auto* tile = new VideoTile(record, picture(), VideoTile::sliderStyle(270));
        home.stage()->root()->addChild(tile);
        benchmark::DoNotOptimize(home.stage()->view()->grab());
        delete tile;
    }
}
BENCHMARK(BM_TileWithTitle)
    ->DenseRange(0, 4)
    ->ArgNames({"title"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
