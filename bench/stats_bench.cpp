// The statistics of one stylesheet file, timed inside the process: the file is read and decoded
// once, untimed; then the analysis (parsing included) runs once untimed and then several times,
// and the median counts. Freeing the figures of the run before is not part of a run's time.
// Prints one line in the form the peer script bench/peers/wallace.js prints its own:
//
//   qh-bench stage=stats bytes=... runs=... median_ms=... min_ms=... max_ms=... rules=...
//            selectors=... declarations=... importants=... max_specificity=a,b,c colors=...
//            unique_selectors=... unique_declarations=... atrules=... media=... keyframes=...
//            font_face=... empty_rules=... properties=... peak_rss_kb=...
//
//   stats_bench <file.css> [runs] [--json out.json] [--threads N]
//
// --threads: how many builders read at once (default: as the program chooses).
#include "analysis/sheet_reader.h"
#include "analysis/statistics_json.h"
#include "platform/application.h"
#include "css/css_engine.h"

#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: stats_bench <file.css> [runs] [--json out.json] [--threads N]\n");
        return 2;
    }
    platform::tuneMemoryAllocator();  // as the programs run
    int runs = 5;
    QString jsonPath;
    analysis::ReadOptions options;
    for (int i = 2; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--json" && i + 1 < argc)
            jsonPath = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArrayView(argv[i]) == "--threads" && i + 1 < argc)
            options.threads = std::max(1, std::atoi(argv[++i]));
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "stats_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const QStringList texts{css::decodeStyleSheet(bytes).text};

    std::vector<double> ms;
    // One run first that is not timed, as the peer script does (its warm-up lets the JIT
    // compile): the memory the analysis takes is then the process's already.
    analysis::Statistics s = analysis::analyzeStyleSheets(texts, options);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;  // monotonic
        timer.start();
        analysis::Statistics next = analysis::analyzeStyleSheets(texts, options);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        s = std::move(next);  // the figures of the run before go outside the time
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("qh-bench stage=stats bytes=%lld runs=%d median_ms=%.2f min_ms=%.2f max_ms=%.2f rules=%lld "
                "selectors=%lld declarations=%lld importants=%lld max_specificity=%u,%u,%u colors=%lld "
                "unique_selectors=%lld unique_declarations=%lld atrules=%lld media=%lld keyframes=%lld "
                "font_face=%lld empty_rules=%lld properties=%lld peak_rss_kb=%ld\n",
                qlonglong(bytes.size()), runs, median, ms.front(), ms.back(), qlonglong(s.rules),
                qlonglong(s.selectors), qlonglong(s.declarations), qlonglong(s.importants), s.specificity.max.a,
                s.specificity.max.b, s.specificity.max.c, qlonglong(s.colors.size()), qlonglong(s.uniqueSelectors),
                qlonglong(s.uniqueDeclarations), qlonglong(s.atRules.total), qlonglong(s.atRules.media),
                qlonglong(s.atRules.keyframes), qlonglong(s.atRules.fontFace), qlonglong(s.emptyRules.size()),
                qlonglong(s.properties.size()), usage.ru_maxrss);
    if (!jsonPath.isEmpty()) {
        QFile out(jsonPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "stats_bench: cannot write %s\n", qPrintable(jsonPath));
            return 1;
        }
        output::Utf8Sink sink([&](QByteArrayView piece) { return out.write(piece.data(), piece.size()) == piece.size(); });
        analysis::writeStatisticsJson(s, sink);
    }
    return 0;
}
