// Word wrap and exact line spacing of the text panes.
#include "widgets/rich_text_settings.h"
#include "widgets/rich_text.h"
#include "tests/support/test_main.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

// How many lines the pane's layout gives its first paragraph.
int linesOfFirstParagraph(QPlainTextEdit& pane)
{
    QApplication::processEvents();
    const QTextBlock block = pane.document()->firstBlock();
    return block.layout() ? block.layout()->lineCount() : 0;
}

}  // namespace

class TestTextToolsRich : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineSpacingTwips_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("twips");
        QTest::newRow("9 points") << 9.0 << 50 << 248;
        QTest::newRow("10.5 points") << 10.5 << 50 << 281;
        QTest::newRow("8.25 points: 231.5 to even") << 8.25 << 50 << 232;
        QTest::newRow("8.25 points without extra: 181.5 to even") << 8.25 << 0 << 182;
        QTest::newRow("9.75 points: 264.5 to even") << 9.75 << 50 << 264;
        QTest::newRow("four decimals: 8.2501") << 8.2501 << 50 << 232;
        QTest::newRow("four decimals: 8.2499") << 8.2499 << 50 << 231;
    }
    void lineSpacingTwips()
    {
        QFETCH(double, points);
        QFETCH(int, extra);
        QFETCH(int, twips);
        QCOMPARE(行间距缇(points, extra), twips);
    }

    // Every paragraph, an empty first one included, gets the same exact height; a second click
    // sets the same value again; the caret ends behind the first character; the text stays.
    void lineSpacingOnThePane_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::newRow("three paragraphs") << "a{\nb:c;\n}" << 1;
        QTest::newRow("empty first paragraph") << "\nx\ny" << 1;
        QTest::newRow("empty pane") << "" << 0;
    }
    void lineSpacingOnThePane()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QPlainTextEdit pane;
        QFont font = pane.font();
        font.setPointSizeF(9);
        pane.setFont(font);
        rich_text::设置面板文本(&pane, text);
        pane.resize(300, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const qreal expected = 248 * pane.logicalDpiY() / 1440.0;
        const auto* layout = pane.document()->documentLayout();
        for (int click = 0; click < 2; ++click) {
            设置行间距(&pane, 50);
            for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next()) {
                QCOMPARE(b.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
                QCOMPARE(b.blockFormat().lineHeight(), expected);
                // The pane's layout gives every line exactly that height.
                const qreal margin = b.next().isValid() ? 0 : pane.document()->documentMargin();
                QCOMPARE(layout->blockBoundingRect(b).height(), b.layout()->lineCount() * expected + margin);
            }
        }
        QCOMPARE(pane.textCursor().position(), caret);
        QVERIFY(!pane.textCursor().hasSelection());
        QCOMPARE(rich_text::文档原文(pane.document()), text);
        // Only the display changed: the document is still unmodified.
        QVERIFY(!pane.document()->isModified());
    }

    // A long line wraps at the pane's width only while wrapping is on; clearing and ticking
    // again returns to wrapping at the current width.
    void wordWrap()
    {
        QPlainTextEdit pane;
        pane.resize(200, 150);
        rich_text::设置面板文本(&pane, QString(40, u'x').append(u' ').repeated(8));
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));

        设置自动换行(&pane, 1);
        QCOMPARE(pane.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(linesOfFirstParagraph(pane) > 1);
        设置自动换行(&pane, 0);
        QCOMPARE(pane.lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(linesOfFirstParagraph(pane), 1);
        设置自动换行(&pane, 2);
        QCOMPARE(pane.lineWrapMode(), QPlainTextEdit::NoWrap);
        设置自动换行(&pane, 1);
        QVERIFY(linesOfFirstParagraph(pane) > 1);
        QCOMPARE(pane.toPlainText(), QString(40, u'x').append(u' ').repeated(8));
    }
};

QH_TEST_MAIN(TestTextToolsRich)
#include "test_texttools_rich.moc"
