// One keystroke of the search overlay over a catalogue of 10,000 records: the scan of every search word,
// and the whole keystroke with the result line and the rows of about 300 matches.
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "SearchBar.h"
#include "TestPaths.h"
#include "platform/DisplayEvent.h"
#include "platform/InputField.h"
#include "platform/SymbolLibrary.h"
#include "platform/Ticker.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {
using G = GlobalVarContainer;

constexpr int RECORDS = 10000;
const QStringList words{"Harbour", "evening", "market", "tour",   "river",  "of",
                        "the",     "journey", "bridge", "school", "island", "team",
                        "north",   "and",     "voices", "garden", "day",    "story"};

// One record in 33 carries "Lighthouse" or "Lightship" in its title: about 300 matches for "ligh".
QString title(int n) {
    QStringList parts;
    for (int i = 0; i < 3 + n % 5; ++i)
        parts << words[(n * 5 + i * 7) % words.size()];
    if (n % 33 == 0)
        parts.insert(1, n % 2 ? "Lighthouse" : "Lightship");
    return parts.join(' ');
}

void fillCatalogue() {
    clearCatalogue();
    for (int i = 1; i <= 12; ++i)
        G::CATEGORIES << entry(i, "Category " + words[i % words.size()]);
    for (int i = 1; i <= 30; ++i)
        G::SEGMENTS << entry(100 + i, "Segment " + words[(i * 5) % words.size()]);
    for (int i = 1; i <= 300; ++i)
        G::TAGS << entry(1000 + i, words[i % words.size()] + " " + QString::number(i));
    for (int id = 0; id < RECORDS; ++id) {
        QJsonArray tags;
        for (int t = 0; t < 2 + id % 4; ++t)
            tags.append(1001 + (id * 13 + t * 29) % 300);
        auto video = std::make_shared<VideoData>(QJsonObject{{"id", id},
                                                             {"title", title(id)},
                                                             {"category", 1 + id % 12},
                                                             {"segment", 101 + id % 30},
                                                             {"tags", tags}});
        video->SetupSearch();
        G::VIDEOS << video;
    }
}

void BM_SearchScan(benchmark::State& state) {
    fillCatalogue();
    qsizetype found = 0;
    for (auto _ : state) {
        found = SearchBar::matchingVideos(G::VIDEOS, QStringLiteral("ligh")).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_SearchScan)->Unit(benchmark::kMillisecond);

// Each iteration types a character that changes the query, so the rows are made again. With the window
// as tall as every row, every row is built at once.
void keystroke(benchmark::State& state, double windowHeight) {
    fillCatalogue();
    G::ScreenW = 540;
    G::ScreenH = windowHeight;
    SearchBar bar;
    const QStringList queries{QStringLiteral("ligh"), QStringLiteral("light")};
    int n = 0;
    for (auto _ : state) {
        bar.searchText->setText(queries[n++ % 2]);
        bar.searchText->dispatchEvent(DisplayEvent(DisplayEvent::CHANGE, true));
    }
    state.counters["matches"] = double(bar.listedCount());
    state.counters["rows built"] = double(bar.rows.size());
}

void BM_Keystroke(benchmark::State& state) {
    keystroke(state, 960);
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

void BM_KeystrokeBuildingEveryRow(benchmark::State& state) {
    keystroke(state, 300 * 90);
}
BENCHMARK(BM_KeystrokeBuildingEveryRow)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
    Ticker::instance().useVirtualTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
