// texttools_bench <corpus folder with all.css, or a CSS file> [rare word]
// Times 规范化文本, the url() listing and one find step on the stylesheet text as the old-text
// pane holds it (CR LF line breaks). A file smaller than 4 MB is repeated up to that size.
#include "texttools/find_and_save.h"
#include "texttools/normaliser.h"
#include "texttools/url_extraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype kTargetSize = 4 * 1024 * 1024;
constexpr int kRuns = 5;

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Best and median of kRuns runs, in seconds.
void measure(const char* name, const std::function<qsizetype()>& run)
{
    std::vector<double> seconds;
    qsizetype result = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        result = run();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    say(QStringLiteral("%1: best %2 s, median %3 s (result %4)")
            .arg(QString::fromUtf8(name))
            .arg(seconds.front(), 0, 'f', 4)
            .arg(seconds[seconds.size() / 2], 0, 'f', 4)
            .arg(result));
}

// A word (six letters or more) that occurs once, ignoring case, as near the end as possible.
QString rareWordNearTheEnd(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z-]{5,}"));
    QHash<QString, qsizetype> count;
    QHash<QString, qsizetype> last;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured().toLower();
        ++count[key];
        last[key] = m.capturedStart();
    }
    QString best;
    qsizetype bestAt = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.value() == 1 && last.value(it.key()) > bestAt) {
            best = it.key();
            bestAt = last.value(it.key());
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        say(QStringLiteral("用法：texttools_bench <含 all.css 的语料文件夹或 CSS 文件> [罕见词]"));
        return 2;
    }
    QString path = args.at(1);
    if (QFileInfo(path).isDir())
        path += QStringLiteral("/all.css");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("无法读取文件：") + path);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    QString text = 换行转换(QString::fromUtf8(bytes), QStringLiteral("\r\n"));
    if (text.isEmpty()) {
        say(QStringLiteral("文件是空的：") + path);
        return 1;
    }
    const qsizetype copies = text.size() >= kTargetSize ? 1 : (kTargetSize + text.size() - 1) / text.size();
    if (copies > 1)
        text = text.repeated(copies);

    const QString rare = args.size() > 2 ? args.at(2) : rareWordNearTheEnd(text);
    say(QStringLiteral("text: %1 (%2 bytes%3), %4 characters")
            .arg(path)
            .arg(bytes.size())
            .arg(copies > 1 ? QStringLiteral(", repeated %1 times").arg(copies) : QString())
            .arg(text.size()));

    measure("规范化文本", [&] { return 规范化文本(text).size(); });
    measure("提取网址到数组 (normalised text)", [&, normalised = 规范化文本(text)] {
        QStringList list;
        提取网址到数组(normalised, list);
        return list.size() - 1;
    });
    measure("提取网址结果 (normalise + list + pane text)", [&] { return 提取网址结果(text).size(); });
    if (rare.isEmpty()) {
        say(QStringLiteral("find: no word occurs only once in the text"));
    } else {
        say(QStringLiteral("find: \"%1\" from the start, last occurrence at %2")
                .arg(rare)
                .arg(text.lastIndexOf(rare, -1, Qt::CaseInsensitive)));
        measure("查找下一处 (one step to the rare word)", [&] { return 查找下一处(text, rare, 0); });
    }
    // A word that does not occur: the step scans the whole text and ends in the message.
    const QString absent = QStringLiteral("qinghe-absent-word");
    measure("查找下一处 (one step, not found, whole text)",
            [&] { return 查找下一处(text, absent, 0); });
    return 0;
}
