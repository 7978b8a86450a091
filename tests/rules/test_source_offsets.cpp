// The map from a parsed sheet's positions to its current text, against a text edited step by
// step: rule replacements in source positions, their undo, and text typed by hand anywhere in
// the current text. Every source character outside the changes must be found where the map
// says, whatever came before it.
#include "rules/source_offsets.h"
#include "tests/support/test_main.h"

#include <QRandomGenerator>
#include <QString>
#include <QTest>

namespace {

// Source characters are distinct, and so is every character inserted later, so that finding a
// character proves a position.
QString 源文本(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s.append(QChar(char16_t(0x4E00 + i)));
    return s;
}

struct 新字 {
    char16_t next = 0xAC00;
    QString make(qsizetype n)
    {
        QString s;
        for (qsizetype i = 0; i < n; ++i)
            s.append(QChar(next++));
        return s;
    }
};

bool 在改动中(const 原文位置表& map, qsizetype p)
{
    for (const auto& c : map.全部()) {
        if (c.起点 < p && p < c.终点)
            return true;
    }
    return false;
}

// Whether source character p is left as it was (no change covers it).
bool 字未改(const 原文位置表& map, qsizetype p)
{
    for (const auto& c : map.全部()) {
        if (c.起点 <= p && p < c.终点)
            return false;
    }
    return true;
}

// Every source character left as it was is where the map puts it, as a start and as an end;
// the changes are in order and do not overlap, and they account for the text's length.
void 核对(const 原文位置表& map, const QString& source, const QString& current)
{
    const auto& all = map.全部();
    qsizetype length = source.size();
    for (std::size_t k = 0; k < all.size(); ++k) {
        length += all[k].长度 - (all[k].终点 - all[k].起点);
        if (k > 0) {
            QVERIFY(all[k - 1].终点 <= all[k].起点);
            QVERIFY(all[k - 1].起点 < all[k].起点 || all[k - 1].终点 < all[k].终点);
        }
    }
    QCOMPARE(length, current.size());
    for (qsizetype p = 0; p < source.size(); ++p) {
        if (!字未改(map, p))
            continue;
        const qsizetype at = map.起点位置(p);
        QVERIFY2(at >= 0 && at < current.size() && current[at] == source[p], qPrintable(QString::number(p)));
        QCOMPARE(map.终点位置(p + 1), at + 1);
    }
}

}  // namespace

class TestSourceOffsets : public QObject {
    Q_OBJECT
private slots:
    void fixedSteps()
    {
        const QString source = QStringLiteral("a{x}\nb{y}\nc{z}\n");
        QString current = source;
        原文位置表 map;
        // b's rule [5, 9) becomes longer.
        const auto removed = map.替换(5, 9, 7);
        QVERIFY(removed.empty());
        current.replace(map.起点位置(5), 4, QStringLiteral("B{yyyy}"));
        QCOMPARE(map.起点位置(10), 13);
        QCOMPARE(current.mid(map.起点位置(10), 4), QStringLiteral("c{z}"));
        // Typed before c: c's start moves, b's end does not.
        current.insert(13, QStringLiteral("/**/"));
        map.手工改动(13, 13, 4);
        QCOMPARE(map.起点位置(10), 17);
        QCOMPARE(map.终点位置(10), 13);
        QCOMPARE(map.范围内改动(10, 14).size(), std::size_t(0));
        QVERIFY(map.有插入于(10));
        // b's change undone: c stays found.
        map.恢复(5, 9, removed);
        current.replace(5, 7, QStringLiteral("b{y}"));
        QCOMPARE(current, QStringLiteral("a{x}\nb{y}\n/**/c{z}\n"));
        QCOMPARE(current.mid(map.起点位置(10), 4), QStringLiteral("c{z}"));
        // Typing into a's rule widens to a hand change over it.
        current.insert(2, QStringLiteral("!"));
        map.手工改动(2, 2, 1);
        QCOMPARE(map.范围内改动(0, 4).size(), std::size_t(1));
        QVERIFY(map.范围内改动(0, 4).front().手工);
    }

    void randomSteps_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 42u, 2024u, 99991u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void randomSteps()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const QString source = 源文本(200);
        QString current = source;
        原文位置表 map;
        新字 fresh;
        struct 步 {
            qsizetype b, e;
            QString old, text;
            std::vector<原文位置表::改动> removed;
        };
        std::vector<步> undo;
        for (int step = 0; step < 1000; ++step) {
            const int kind = random.bounded(10);
            if (kind < 4) {
                // An edit of rules: a range between two positions outside every change.
                qsizetype b = random.bounded(int(source.size()) + 1);
                qsizetype e = random.bounded(int(source.size()) + 1);
                if (b > e)
                    std::swap(b, e);
                if (b == e || 在改动中(map, b) || 在改动中(map, e))
                    continue;
                // A hand change that only touches an end would stand inside the new one.
                bool handInside = false;
                for (const auto& c : map.全部())
                    handInside = handInside || (c.手工 && c.起点 >= b && c.终点 <= e && !(c.起点 == c.终点 && (c.起点 == b || c.起点 == e)));
                if (handInside)
                    continue;
                const qsizetype cb = map.起点位置(b);
                const qsizetype ce = map.终点位置(e);
                QVERIFY(cb <= ce);
                const QString text = fresh.make(random.bounded(6));
                步 s{b, e, current.mid(cb, ce - cb), text, {}};
                current.replace(cb, ce - cb, text);
                s.removed = map.替换(b, e, text.size());
                undo.push_back(std::move(s));
            } else if (kind < 6 && !undo.empty()) {
                const 步& s = undo.back();
                const auto* c = map.找(s.b, s.e);
                const qsizetype cb = map.起点位置(s.b);
                if (c == nullptr || c->长度 != s.text.size() || current.mid(cb, s.text.size()) != s.text) {
                    undo.clear();  // typed over by hand: no longer undone
                    continue;
                }
                current.replace(cb, s.text.size(), s.old);
                map.恢复(s.b, s.e, s.removed);
                undo.pop_back();
            } else {
                // Typed by hand: a stretch of the current text replaced.
                qsizetype c1 = random.bounded(int(current.size()) + 1);
                qsizetype c2 = std::min<qsizetype>(current.size(), c1 + random.bounded(4));
                const QString text = fresh.make(random.bounded(3));
                current.replace(c1, c2 - c1, text);
                map.手工改动(c1, c2, text.size());
            }
            核对(map, source, current);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("step %1").arg(step)));
        }
    }
};

QH_TEST_MAIN(TestSourceOffsets)
#include "test_source_offsets.moc"
