// Parsing catalogue pages into video records with their search words. Every repetition starts from
// the same state: the catalogue is cleared and the taxonomy lists filled once before it.
#include "GlobalVarContainer.h"
#include "utilities/CataloguePage.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <functional>
#include <malloc.h>

namespace {
using G = GlobalVarContainer;

// Titles, segment names and tag names all draw on this list, and "platform" is its one word
// containing the "plat" that BM_NarrowSearchOver10000 looks for. Changing the words changes what
// the benchmarks measure.
const QStringList words{"Safety",   "first",  "plant",   "tour",     "energy", "of",
                        "the",      "future", "welding", "training", "team",   "offshore",
                        "platform", "new",    "and",     "quality",  "day",    "report"};

// Four to seven words, the same for the same n. Title 0 takes words 0, 3, 6 and 9: "Safety tour
// the training". A step of 3 through 18 words comes round after six, so a seven-word title ends
// with its first word.
QString title(int n) {
    QStringList parts;
    for (int i = 0; i < 4 + n % 4; ++i)
        parts << words[(n * 7 + i * 3) % words.size()];
    return parts.join(' ');
}

// The ids made here are the ones page() refers to: categories 1 to 12, segments 101 to 130, tags
// 1001 to 1300. Keep the two in step, or records will name entries that don't exist.
void fillTaxonomies() {
    G::ClearCatalogue();
    QJsonArray categories, segments, tags;
    for (int i = 1; i <= 12; ++i)
        categories.append(QJsonObject{{"id", i}, {"name", "Category " + title(i)}});
    for (int i = 1; i <= 30; ++i)
        segments.append(QJsonObject{
            {"id", QString::number(100 + i)},
            {"name", "Segment " + words[i % words.size()]},
            {"segment_image", "https://content/wp-content/uploads/s" + QString::number(i) + ".png"}});
    for (int i = 1; i <= 300; ++i)
        tags.append(
            QJsonObject{{"id", 1000 + i}, {"name", words[i % words.size()] + " " + QString::number(i)}});
    G::ParseTaxonomies(QJsonArray{"10000", categories, segments, tags});
}

// Page n holds the ids n * 100 to n * 100 + 99, so no id appears on two pages.
QByteArray page(int number) {
    QJsonArray records;
    for (int i = 0; i < 100; ++i) {
        const int id = number * 100 + i;
        QJsonArray tags;
        // Two to five tags, all different within a record. Id 23 gets five: 1300, 1029, 1058, 1087
        // and 1116, the remainder wrapping after the first.
        for (int t = 0; t < 2 + id % 4; ++t)
            tags.append(1001 + (id * 13 + t * 29) % 300);
        // Category ids are text here and numbers in fillTaxonomies, segment ids the other way
        // round, so matching them has to bridge both forms. Id 7 gets category "8" and segment
        // 108. Page 0 has six featured records: 0, 17, 34, 51, 68 and 85.
        records.append(QJsonObject{
            {"id", id},
            {"title", title(id)},
            {"video_asset", "https://cdn.example/videos/2024/clip" + QString::number(id) + ".mp4"},
            {"_thumbnail_id", "2024/05/thumb" + QString::number(id) + ".jpg"},
            {"category", QString::number(1 + id % 12)},
            {"segment", 101 + id % 30},
            {"tags", tags},
            {"date", "2024-05-01 10:00:00"},
            {"featured", id % 17 == 0 ? "1" : ""},
            {"learn_more_link", id % 5 == 0 ? "https://example/learn" : ""}});
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

// Empties only the record lists; the taxonomies stay, so the next parse needs no new
// fillTaxonomies().
void clearRecords() {
    G::VIDEOS.clear();
    G::FEATURED_VIDEOS.clear();
    G::LIKED_VIDEOS.clear();
}

// As a reply's bytes reach the records.
void parsePage(const QByteArray& bytes) {
    CataloguePage page;
    QString error;
    CataloguePage::read(bytes, page, error);
    G::ParseVideos(page);
}

qint64 nanosecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

// Bytes to records against the document reader alone on the same bytes, in pairs, so that a busy
// machine slows both alike; "x fromJson" is the ratio of the two sums.
void BM_ParsePageOf100(benchmark::State& state) {
    fillTaxonomies();
    // Page 0 holds ids 0 to 99, so 5 and 50 are on it and 500 is not.
    G::LIKES = {5, 50, 500};
    const QByteArray bytes = page(0);
    qint64 recordsNs = 0;
    qint64 documentNs = 0;
    for (auto _ : state) {
        const qint64 ns = nanosecondsOf([&] { parsePage(bytes); });
        benchmark::DoNotOptimize(G::VIDEOS.size());
        // Cleared between the two timings, so neither of them includes it.
        clearRecords();
        documentNs += nanosecondsOf([&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes)); });
        recordsNs += ns;
        // Only the parse counts as the iteration's time; the document reader's share goes to the
        // counters alone.
        state.SetIterationTime(double(ns) / 1e9);
    }
    // kAvgIterations divides the sum by the iterations: 2,000,000 ns over 4 iterations shows as
    // 500 us.
    state.counters["fromJson us"] =
        benchmark::Counter(double(documentNs) / 1e3, benchmark::Counter::kAvgIterations);
    state.counters["x fromJson"] = double(recordsNs) / double(std::max<qint64>(documentNs, 1));
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ParsePageOf100)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_CatalogueOf10000(benchmark::State& state) {
    fillTaxonomies();
    // The JSON is written before the loop, so the timing covers reading it and not making it.
    QList<QByteArray> pages;
    for (int n = 0; n < 100; ++n)
        pages << page(n);
    for (auto _ : state) {
        for (const auto& text : pages)
            parsePage(text);
        benchmark::DoNotOptimize(G::VIDEOS.size());
        state.PauseTiming();
        clearRecords();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CatalogueOf10000)->Unit(benchmark::kMillisecond);

void BM_NarrowSearchOver10000(benchmark::State& state) {
    fillTaxonomies();
    // Starts from empty lists, so the search runs over exactly the 10,000 records parsed below,
    // whichever benchmarks ran before.
    clearRecords();
    for (int n = 0; n < 100; ++n)
        parsePage(page(n));
    for (auto _ : state) {
        int hits = 0;
        for (const auto& video : G::VIDEOS)
            hits += video->NarrowSearch("plat").size() > 9 ? 1 : 0;
        // Keeps the compiler from dropping the search because its count is otherwise unused.
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_NarrowSearchOver10000)->Unit(benchmark::kMillisecond);

// The heap the records of 100,000 parsed catalogue posts hold, against the JSON they came from.
void BM_MemoryPerRecordAt100k(benchmark::State& state) {
    constexpr int PAGES = 1000;
    fillTaxonomies();
    // The pages stay in memory throughout, so they weigh equally in the heap figures before and
    // after the parse and drop out of the difference.
    QList<QByteArray> pages;
    qint64 jsonBytes = 0;
    for (int n = 0; n < PAGES; ++n) {
        pages << page(n);
        jsonBytes += pages.last().size();
    }
    double perRecord = 0;
    for (auto _ : state) {
        clearRecords();
        malloc_trim(0);
        // uordblks is the number of bytes in use in the heap, taken once the previous records are
        // gone.
        const size_t before = mallinfo2().uordblks;
        for (const auto& bytes : pages)
            parsePage(bytes);
        perRecord = double(mallinfo2().uordblks - before) / double(G::VIDEOS.size());
    }
    clearRecords();
    state.counters["bytes per record"] = perRecord;
    // The JSON is averaged over the same 100,000 records: 25,000,000 bytes make 250 each, so 500
    // bytes of heap per record would show as 2.
    state.counters["x its JSON"] = perRecord / (double(jsonBytes) / (PAGES * 100));
}
// One iteration is enough, as the result is a size and not a time.
BENCHMARK(BM_MemoryPerRecordAt100k)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

BENCHMARK_MAIN();
