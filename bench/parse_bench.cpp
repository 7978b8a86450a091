// Parse speed of the CSS engine: MB/s and rules/s of css::parseStyleSheet into the flat rule
// list, per file of the corpus and for their concatenation all.css (median of several runs,
// monotonic clock, one thread). MB are 10^6 bytes of the file as stored.
//
//   parse_bench <corpus folder> [runs]      (the folder that bench/fetch-corpus prints)
#include "css/css_engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double seconds = 0;
    qsizetype rules = 0;
    qsizetype declarations = 0;
};

Figures measure(const QString& text, int runs)
{
    std::vector<double> times;
    Figures f;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;  // monotonic
        timer.start();
        const css::Sheet sheet = css::parseStyleSheet(text);
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
        f.rules = sheet.ruleCount();
        f.declarations = qsizetype(sheet.declarations.size());
    }
    std::sort(times.begin(), times.end());
    f.seconds = times[times.size() / 2];
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: parse_bench <corpus folder> [runs]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    QStringList files = dir.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name);
    files.removeAll(QStringLiteral("all.css"));
    if (dir.exists(QStringLiteral("all.css")))
        files.append(QStringLiteral("all.css"));
    if (files.isEmpty()) {
        std::fprintf(stderr, "parse_bench: no .css files in %s (run bench/fetch-corpus)\n", argv[1]);
        return 1;
    }
    std::printf("%-18s %10s %8s %9s %10s %12s\n", "file", "bytes", "rules", "ms", "MB/s", "rules/s");
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "parse_bench: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        const QString text = css::decodeStyleSheet(bytes).text;
        const Figures f = measure(text, runs);
        std::printf("%-18s %10lld %8lld %9.2f %10.1f %12.0f\n", qPrintable(name), qlonglong(bytes.size()),
                    qlonglong(f.rules), f.seconds * 1e3, double(bytes.size()) / 1e6 / f.seconds,
                    double(f.rules) / f.seconds);
    }
    return 0;
}
