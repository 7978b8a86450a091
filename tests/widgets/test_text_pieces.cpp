// A pane's document holds long lines in pieces joined by soft breaks: no block grows long, and
// every read of the text (the whole text, a selection, a copy) gives the text exactly, soft
// breaks left out. Positions of the document and of the text map onto each other. In the pane,
// Enter, a paste, Backspace, Delete and the arrow keys act on the text as if the soft breaks
// were not there, and undo and redo bring back exactly what was there.
#include "widgets/rich_text.h"
#include "tests/support/test_main.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

namespace {

// One long line of minified rules: i from first on, as many as make length characters.
QString 一行规则(qsizetype length, int first = 0)
{
    QString text;
    for (int i = first; text.size() < length; ++i)
        text += QStringLiteral(".r%1{x:%1}").arg(i);
    text.truncate(length);
    return text;
}

std::unique_ptr<QTextDocument> 写成文档(const QString& text)
{
    auto doc = rich_text::新文档(QFont());
    QTextCursor cursor(doc.get());
    rich_text::文本写入 writer(cursor);
    writer.写(text, QTextCharFormat());
    return doc;
}

// Every block is short, and the soft breaks the layout keeps are those of the blocks.
bool 段落都短且续段一致(const QTextDocument* doc)
{
    std::vector<int> marked;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.length() - 1 > 2 * rich_text::kPieceLength)
            return false;
        if (rich_text::是续段(b))
            marked.push_back(b.position());
    }
    return marked == rich_text::续段位置(doc);
}

// The pane's text with LF line breaks, as the text given to it reads with LF.
QString 换成LF(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n')
        .replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
}

}  // namespace

class TestTextPieces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The text written is the text read, whatever its lines; no paragraph is long.
    void writtenAsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one long line") << 一行规则(20000);
        QTest::newRow("a long line between short ones, CR LF")
            << QStringLiteral("a{}\r\n") + 一行规则(9000) + QStringLiteral("\r\nb{}\r\n");
        QTest::newRow("surrogate pairs only, never cut in two") << QStringLiteral("👍").repeated(5000);
        QTest::newRow("no place to cut but surrogates at odd places")
            << (QStringLiteral("x") + QStringLiteral("\U00010400").repeated(3000));
        QTest::newRow("many short lines, CR and LF") << QStringLiteral("a{b:c}\n\rd{}\r").repeated(3000);
        QTest::newRow("ends with a line break") << 一行规则(5000) + u'\n';
        QTest::newRow("empty lines and separators")
            << QStringLiteral("\n\n") + QChar(QChar::LineSeparator) + 一行规则(4500) + QChar(QChar::ParagraphSeparator);
        QTest::newRow("short") << QStringLiteral("a{b:c}");
        QTest::newRow("empty") << QString();
    }
    void writtenAsRead()
    {
        QFETCH(QString, text);
        const auto doc = 写成文档(text);
        QCOMPARE(rich_text::文档原文(doc.get()), 换成LF(text));
        QVERIFY(段落都短且续段一致(doc.get()));
        // Text indices and document positions map onto each other both ways.
        const QString read = rich_text::文档原文(doc.get());
        for (int position = 0; position < doc->characterCount(); ++position) {
            const qsizetype index = rich_text::文本索引(doc.get(), position);
            QVERIFY(index >= 0 && index <= read.size());
            const int before = rich_text::文档位置(doc.get(), index, false);
            const int after = rich_text::文档位置(doc.get(), index, true);
            QVERIFY2(before <= position && position <= after, qPrintable(QString::number(position)));
            QCOMPARE(rich_text::文本索引(doc.get(), before), index);
            QCOMPARE(rich_text::文本索引(doc.get(), after), index);
        }
        // A surrogate pair is never split by a soft break.
        for (const int at : rich_text::续段位置(doc.get()))
            QVERIFY(!doc->characterAt(at - 2).isHighSurrogate());
    }

    // The typing of a user in the pane, at and around soft breaks: the text changes exactly as it
    // would in one line, the document stays in short paragraphs, undo and redo restore it.
    void typingAtSoftBreaks()
    {
        rich_text::TextPane pane;
        const QString line = 一行规则(6000);
        rich_text::设置面板文本(&pane, line);
        QTextDocument* doc = pane.document();
        QVERIFY(rich_text::续段位置(doc).size() >= 2);
        const int seam = rich_text::续段位置(doc).front();  // the first piece after a soft break
        const qsizetype at = rich_text::文本索引(doc, seam);
        const auto caret = [&](int position) {
            QTextCursor c(doc);
            c.setPosition(position);
            pane.setTextCursor(c);
        };
        QString expected = line;
        const auto check = [&](const char* step) {
            QVERIFY2(rich_text::文档原文(doc) == expected, step);
            QVERIFY2(段落都短且续段一致(doc), step);
        };

        // Backspace at the start of a piece takes the character before the soft break.
        caret(seam);
        QTest::keyClick(&pane, Qt::Key_Backspace);
        expected.remove(at - 1, 1);
        check("backspace");
        // Delete at the end of a piece takes the character after it.
        caret(rich_text::续段位置(doc).front() - 1);
        QTest::keyClick(&pane, Qt::Key_Delete);
        expected.remove(at - 1, 1);
        check("delete");
        // Enter at the start of a piece starts a real line there; so does Enter inside one.
        caret(rich_text::续段位置(doc).front());
        QTest::keyClick(&pane, Qt::Key_Return);
        expected.insert(at - 1, u'\n');
        check("enter at the break");
        const int inside = rich_text::续段位置(doc).front() + 10;
        const qsizetype insideAt = rich_text::文本索引(doc, inside);
        caret(inside);
        QTest::keyClick(&pane, Qt::Key_Return);
        expected.insert(insideAt, u'\n');
        check("enter inside a piece");
        // A paste of several lines, one of them long, into a piece.
        const QString pasted = QStringLiteral("p{}\n") + 一行规则(5000, 900) + QStringLiteral("\nq{}");
        const int into = rich_text::续段位置(doc).back() + 3;
        const qsizetype intoAt = rich_text::文本索引(doc, into);
        caret(into);
        QGuiApplication::clipboard()->setText(pasted);
        pane.paste();
        expected.insert(intoAt, pasted);
        check("paste");
        // The arrow keys step over a soft break as over nothing: one key, one character.
        const int next = rich_text::续段位置(doc).front();
        caret(next - 2);
        const qsizetype from = rich_text::文本索引(doc, pane.textCursor().position());
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&pane, Qt::Key_Right);
        QCOMPARE(rich_text::文本索引(doc, pane.textCursor().position()), from + 4);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&pane, Qt::Key_Left);
        QCOMPARE(rich_text::文本索引(doc, pane.textCursor().position()), from);

        // Undo takes every step back, redo does them again, exactly.
        const QString edited = expected;
        while (doc->isUndoAvailable())
            doc->undo();
        QCOMPARE(rich_text::文档原文(doc), line);
        QVERIFY(段落都短且续段一致(doc));
        while (doc->isRedoAvailable())
            doc->redo();
        QCOMPARE(rich_text::文档原文(doc), edited);
        QVERIFY(段落都短且续段一致(doc));
    }

    // A copy of a selection across soft breaks is the text of the selection, without them; the
    // same on random stretches.
    void copiedAsWritten()
    {
        rich_text::TextPane pane;
        const QString text = QStringLiteral("a{}\n") + 一行规则(9000) + QStringLiteral("\nb\u00A0{}\n") + 一行规则(5000, 77);
        rich_text::设置面板文本(&pane, text);
        QTextDocument* doc = pane.document();
        const QString read = rich_text::文档原文(doc);
        QCOMPARE(read, text);
        QRandomGenerator random(20260101);
        for (int round = 0; round < 200; ++round) {
            const int a = random.bounded(doc->characterCount() - 1);
            const int b = random.bounded(doc->characterCount() - 1);
            QTextCursor c(doc);
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            pane.setTextCursor(c);
            const qsizetype from = rich_text::文本索引(doc, std::min(a, b));
            const qsizetype to = rich_text::文本索引(doc, std::max(a, b));
            QCOMPARE(rich_text::选区原文(c), read.mid(from, to - from));
            pane.copy();
            QCOMPARE(QGuiApplication::clipboard()->text(), read.mid(from, to - from));
        }
    }
};

QH_TEST_MAIN(TestTextPieces)
#include "test_text_pieces.moc"
