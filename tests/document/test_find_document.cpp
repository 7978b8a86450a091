// The find of the text panes on a document: the very match QTextDocument::find gives, for the
// cases where a fast comparison could differ from its case folding (no-break spaces in the text
// and in the search text, characters that fold to ASCII, surrogate pairs, matches at paragraph
// ends, start positions inside a paragraph), then on random texts of such characters, in one go
// and in slices, also with long lines held in pieces. Then the find boxes' find through a pane when it goes on in slices with the
// window's events between them.
#include "widgets/rich_text.h"
#include "document/pane_find.h"
#include "document/view_style.h"
#include "texttools/find_and_save.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

namespace {

int 文档的查找(const QTextDocument& doc, const QString& what, int from)
{
    const QTextCursor match = doc.find(what, from);
    return match.isNull() ? -1 : match.selectionStart();
}

std::unique_ptr<QTextDocument> 文档(const QString& text)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText(rich_text::文档文本(text));
    return doc;
}

// A pane with text, its find box and the caret at the start.
struct 查找面板 {
    QWidget window;
    QPlainTextEdit* pane = 新文本面板(&window, QStringLiteral("pane"));
    QLineEdit box{&window};
    explicit 查找面板(const QString& text) { rich_text::设置面板文本(pane, text); }
    void 光标到(int position)
    {
        QTextCursor c = pane->textCursor();
        c.setPosition(position);
        pane->setTextCursor(c);
    }
};

// One click of the find button: until its match is selected or its message is shown.
bool 查找一次(PaneFinder& finder, 查找面板& p, const FakeDialogs& dialogs)
{
    const qsizetype shown = dialogs.messages.size();
    finder.查找(&p.box, p.pane);
    return QTest::qWaitFor([&] { return dialogs.messages.size() > shown || p.pane->textCursor().hasSelection(); },
                           10000);
}

// The selection start of every match, click after click from the start, until the message.
QList<int> 逐个查找(PaneFinder& finder, 查找面板& p, const FakeDialogs& dialogs)
{
    QList<int> starts;
    p.光标到(0);
    while (starts.size() < 10000 && 查找一次(finder, p, dialogs) && p.pane->textCursor().hasSelection())
        starts << p.pane->textCursor().selectionStart();
    return starts;
}

// 640 lines: the pane's document holds them in a few paragraphs, each a slice of its own below.
QString 多段文本(const QString& last)
{
    QString text;
    for (int i = 0; i < 640; ++i)
        text += (i % 97 == 5 ? QStringLiteral("a{b:Ab;}") : QStringLiteral("c{d:e}")) + u'\n';
    return text + last;
}

}  // namespace

class TestFindDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameMatchAsTheDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        const QString nbsp(QChar(0xA0));
        QTest::newRow("letter case") << QStringLiteral("a{Color:RED}\nb{color:red}") << QStringLiteral("COLOR:red");
        QTest::newRow("no-break space in the text reads as a space")
            << QStringLiteral("a{content:\"x") + nbsp + QStringLiteral("y\"}") << QStringLiteral("x y");
        QTest::newRow("no-break space in the search text never matches")
            << QStringLiteral("x y x") + nbsp + QStringLiteral("y") << QStringLiteral("x") + nbsp + QStringLiteral("y");
        QTest::newRow("kelvin sign and long s fold to ASCII")
            << QStringLiteral("\u212Aelvin \u017Ftyle kelvin") << QStringLiteral("kelvin style");
        QTest::newRow("ASCII search text finds the folding sign") << QStringLiteral("x \u212A") << QStringLiteral("k");
        QTest::newRow("surrogate pairs with case")
            << QStringLiteral("a\U00010400b \U00010428B") << QStringLiteral("\U00010428b");
        QTest::newRow("emoji") << QStringLiteral("a{content:\"👍\"}👍") << QStringLiteral("👍\"");
        QTest::newRow("not across paragraphs") << QStringLiteral("ab\ncd\nabcd") << QStringLiteral("bc");
        QTest::newRow("at the end of a paragraph") << QStringLiteral("xx ab\ncd") << QStringLiteral("ab");
        QTest::newRow("one character") << QStringLiteral(";a;\n;") << QStringLiteral(";");
        QTest::newRow("Greek final sigma") << QStringLiteral("ΟΔΟΣ οδος") << QStringLiteral("οδοσ");
        QTest::newRow("not there") << QStringLiteral("abc\ndef") << QStringLiteral("zz");
        QTest::newRow("longer than the text") << QStringLiteral("ab") << QStringLiteral("abc");
    }
    void sameMatchAsTheDocument()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        const auto doc = 文档(text);
        for (int from = 0; from <= doc->characterCount(); ++from)
            QCOMPARE(查找文档(doc.get(), what, from), 文档的查找(*doc, what, from));
    }

    // Random texts over an alphabet of such characters, in paragraphs of several lines.
    void sameMatchOnRandomTexts()
    {
        const QStringList alphabet = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("k"),
                                      QStringLiteral("\u212A"), QStringLiteral("s"), QStringLiteral("\u017F"),
                                      QStringLiteral(" "), QString(QChar(0xA0)), QStringLiteral("\n"),
                                      QStringLiteral("\U00010400"), QStringLiteral("\U00010428"),
                                      QStringLiteral("ß"), QStringLiteral("é"), QStringLiteral("É")};
        QRandomGenerator random(20261224);
        const auto pick = [&](int length) {
            QString s;
            for (int i = 0; i < length; ++i)
                s += alphabet.at(random.bounded(int(alphabet.size())));
            return s;
        };
        for (int round = 0; round < 300; ++round) {
            // Paragraphs of 32 lines: a short text of many lines makes several.
            const auto doc = 文档(pick(200) + QStringLiteral("\n").repeated(round % 40) + pick(50));
            QString what = pick(1 + random.bounded(3));
            what.remove(u'\n');
            if (what.isEmpty())
                continue;
            for (int from = 0; from < doc->characterCount(); from += 7) {
                const int expected = 文档的查找(*doc, what, from);
                QCOMPARE(查找文档(doc.get(), what, from), expected);
                // In slices of a few characters, going on where each slice stopped.
                int found = -1;
                for (int at = from, next = 0; found < 0 && at >= 0; at = next)
                    found = 查找文档(doc.get(), what, at, 3, &next);
                QCOMPARE(found, expected);
            }
        }
    }

    // Long lines held in pieces: the matches are those of the document's own find in the same
    // text without the soft breaks (every match of a line, across the breaks too), in one go
    // and in slices.
    void sameMatchAcrossSoftBreaks()
    {
        const QStringList alphabet = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("k"),
                                      QStringLiteral("\u212A"), QStringLiteral("}"), QStringLiteral(";"),
                                      QStringLiteral(" "), QString(QChar(0xA0)), QStringLiteral("\U00010400"),
                                      QStringLiteral("\U00010428"), QStringLiteral("ß"), QStringLiteral("é")};
        QRandomGenerator random(20260102);
        const auto pick = [&](int length) {
            QString s;
            for (int i = 0; i < length; ++i)
                s += alphabet.at(random.bounded(int(alphabet.size())));
            return s;
        };
        for (int round = 0; round < 40; ++round) {
            const QString text = pick(3000) + QStringLiteral("\n") + pick(50) + QStringLiteral("\n") + pick(5000);
            auto doc = rich_text::新文档(QFont());
            {
                QTextCursor cursor(doc.get());
                rich_text::文本写入 writer(cursor);
                writer.写(text, QTextCharFormat());
            }
            QVERIFY(rich_text::续段位置(doc.get()).size() >= 3);
            // The same text with the pieces joined, in a document of its own.
            QTextDocument joined;
            joined.setPlainText(rich_text::文档原文(doc.get()));
            for (int k = 0; k < 6; ++k) {
                // A search text around a soft break, or anywhere.
                const std::vector<int>& breaks = rich_text::续段位置(doc.get());
                const qsizetype around = k % 2 == 0 ? rich_text::文本索引(doc.get(), breaks[std::size_t(random.bounded(int(breaks.size())))])
                                                    : random.bounded(int(text.size()));
                const qsizetype length = 1 + random.bounded(4);
                QString what = rich_text::文档原文(doc.get()).mid(std::max<qsizetype>(0, around - random.bounded(int(length))), length);
                what.remove(u'\n');
                if (what.isEmpty())
                    continue;
                for (int from = 0; from < doc->characterCount(); from += 97) {
                    const int expected = 文档的查找(joined, what, int(rich_text::文本索引(doc.get(), from)));
                    const int found = 查找文档(doc.get(), what, from);
                    QCOMPARE(found < 0 ? -1 : int(rich_text::文本索引(doc.get(), found)), expected);
                    if (found >= 0)
                        QCOMPARE(int(rich_text::文本索引(doc.get(), 查找结束位置(doc.get(), found, what.size()))),
                                 expected + int(what.size()));
                    // In slices of a few characters, going on where each slice stopped.
                    int sliced = -1;
                    for (int at = from, next = 0; sliced < 0 && at >= 0; at = next)
                        sliced = 查找文档(doc.get(), what, at, 5, &next);
                    QCOMPARE(sliced, found);
                }
            }
        }
    }

    // Sliced (a paragraph at a time here): the same matches, one after another, as in one go.
    void slicedFindStepsAsOneGo()
    {
        FakeDialogs dialogs;
        查找面板 p(多段文本(QStringLiteral("zz ab")));
        QVERIFY(p.pane->document()->blockCount() > 2);
        p.box.setText(QStringLiteral("ab"));
        PaneFinder once(&p.window);
        const QList<int> expected = 逐个查找(once, p, dialogs);
        QCOMPARE(expected.size(), 8);  // one on each line a{b:Ab;}, and the last line's
        QCOMPARE(dialogs.messages.size(), 1);
        PaneFinder sliced(&p.window);
        sliced.设置分片(0, 5);
        QCOMPARE(逐个查找(sliced, p, dialogs), expected);
        QCOMPARE(dialogs.texts().last(), 未找到提示(QStringLiteral("ab")));
        QCOMPARE(dialogs.messages.size(), 2);
    }

    // A find going on in slices ends at the next click, which finds its own text; a text changed
    // between slices is searched again from the caret, as a new click would.
    void slicedFindFollowsTheUser()
    {
        FakeDialogs dialogs;
        查找面板 p(多段文本(QStringLiteral("zz ab")));
        PaneFinder finder(&p.window);
        finder.设置分片(0, 5);

        p.box.setText(QStringLiteral("zz"));
        finder.查找(&p.box, p.pane);  // goes on after the events
        p.box.setText(QStringLiteral("Ab;"));
        QVERIFY(查找一次(finder, p, dialogs));
        const int first = p.pane->textCursor().selectionStart();
        QCOMPARE(p.pane->textCursor().selectedText(), QStringLiteral("Ab;"));
        QTest::qWait(50);  // the find of "zz" never comes back
        QCOMPARE(p.pane->textCursor().selectionStart(), first);
        QVERIFY(dialogs.messages.isEmpty());

        // "zz" typed near the start after the first slice: found there, not at the end.
        p.光标到(0);
        p.box.setText(QStringLiteral("zz"));
        finder.查找(&p.box, p.pane);
        QTextCursor typing(p.pane->document());
        typing.setPosition(3);
        typing.insertText(QStringLiteral("zz"));
        QVERIFY(QTest::qWaitFor([&] { return p.pane->textCursor().hasSelection(); }, 10000));
        QCOMPARE(p.pane->textCursor().selectionStart(), 3);
        QVERIFY(dialogs.messages.isEmpty());
    }
};

QH_TEST_MAIN(TestFindDocument)
#include "test_find_document.moc"
