// A minified sheet, one line of more than a megabyte, in the document window: the file is read on
// a worker while the old-text pane waits, disabled; the pane then shows the line in pieces, and
// everything that reads the pane's text reads the file's text exactly: 保存 with nothing edited
// writes the file's bytes, text typed at a soft break and a rule deleted across one change only
// their own characters, the find finds text across the soft breaks, the normaliser normalises
// the text as it is, and 重新打开 puts the file's text back.
#include "document/form_sin_file.h"
#include "platform/data_folder.h"
#include "platform/program_values.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "texttools/find_and_save.h"
#include "texttools/normaliser.h"
#include "widgets/rich_text.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeView>
#include <memory>

namespace {

// Rules on one line, with a comment in Chinese here and there and now and then a rule with a
// long value, which the pane cuts inside (a UTF-8 file without line breaks).
QByteArray 一行样式表(qsizetype bytes)
{
    QByteArray css;
    for (int i = 0; css.size() < bytes; ++i) {
        css += ".r" + QByteArray::number(i) + "{x:" + QByteArray::number(i % 97) + "}";
        if (i % 500 == 0)
            css += "/*第" + QByteArray::number(i) + "条*/";
        if (i % 700 == 0)
            css += ".u" + QByteArray::number(i) + "{background:url(data:image/png;base64," + QByteArray(3000, 'A') + ")}";
    }
    return css;
}

// The heading of the pane's only sheet with its line break: where the sheet's text starts.
qsizetype 正文起点(FormSinFile& w)
{
    return rich_text::文档原文(w.RtbOld->document()).indexOf(u'\n') + 1;
}

}  // namespace

class TestOneLineFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    void readSavedFoundAndEditedExactly()
    {
        const QString path = dir.filePath(QStringLiteral("min.css"));
        const QByteArray css = 一行样式表(1536 * 1024);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(css);
        }
        const QString text = QString::fromUtf8(css);
        auto w = 单文件窗口(path);
        w->resize(1000, 700);
        w->show();
        // Read on a worker: the pane waits for its text, disabled, then holds it in pieces.
        QVERIFY(!w->RtbOld->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return w->RtbOld->isEnabled(); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return w->ListView1->model()->rowCount() > 0; }, 60000));
        QTextDocument* doc = w->RtbOld->document();
        QVERIFY(doc->blockCount() >= text.size() / rich_text::kPieceLength);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            QVERIFY(b.length() <= 2 * rich_text::kPieceLength);
        QCOMPARE(w->样式表当前文本(0), text);
        QCOMPARE(rich_text::文档原文(doc).mid(正文起点(*w)), text + u'\n');
        QVERIFY(!w->有未保存修改());

        // 保存 with nothing edited writes the bytes as they were.
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->保存();
        QCOMPARE(读文件(path), css);

        // Text typed at a soft break: the file gets exactly that text there.
        const int seam = rich_text::续段位置(doc).at(100);
        const qsizetype at = rich_text::文本索引(doc, seam) - 正文起点(*w);
        QTextCursor caret(doc);
        caret.setPosition(seam);
        w->RtbOld->setTextCursor(caret);
        w->RtbOld->setFocus();
        QTest::keyClicks(w->RtbOld, QStringLiteral("/*x*/"));
        QByteArray expected = css;
        expected.insert(text.left(at).toUtf8().size(), "/*x*/");
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->保存();
        QCOMPARE(读文件(path), expected);
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(expected));

        // The find finds a text that spans a soft break, and selects exactly it.
        const int other = rich_text::续段位置(doc).at(200);
        const qsizetype across = rich_text::文本索引(doc, other) - 正文起点(*w);
        const QString current = w->样式表当前文本(0);
        const QString straddling = current.mid(across - 6, 12);
        QVERIFY(current.indexOf(straddling) == across - 6);  // found nowhere earlier
        QTextCursor start(doc);
        start.setPosition(0);
        w->RtbOld->setTextCursor(start);
        w->Text3->setText(straddling);
        w->Command6->click();
        QVERIFY(QTest::qWaitFor([&] { return w->RtbOld->textCursor().hasSelection(); }, 10000));
        QCOMPARE(rich_text::选区原文(w->RtbOld->textCursor()), straddling);
        QCOMPARE(rich_text::文本索引(doc, w->RtbOld->textCursor().selectionStart()) - 正文起点(*w), across - 6);

        // Deleting a rule whose text spans a soft break takes out its characters only.
        const QString now = w->样式表当前文本(0);
        qsizetype ruleStart = -1;
        qsizetype ruleEnd = -1;
        for (const int b : rich_text::续段位置(doc)) {
            const qsizetype inside = rich_text::文本索引(doc, b) - 正文起点(*w);
            ruleStart = now.lastIndexOf(QStringLiteral(".u"), inside);
            ruleEnd = now.indexOf(u'}', ruleStart) + 1;
            if (ruleStart >= 0 && ruleStart < inside && ruleEnd > inside)
                break;  // a soft break inside one of the long rules
            ruleStart = -1;
        }
        QVERIFY(ruleStart >= 0);
        const QString selector = now.mid(ruleStart, now.indexOf(u'{', ruleStart) - ruleStart);
        int row = -1;
        for (int r = 0; r < w->ListView1->model()->rowCount(); ++r) {
            if (w->ListView1->model()->index(r, 0).data().toString() == selector)
                row = r;
        }
        QVERIFY(row >= 0);
        w->转到规则(row + 1);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->删除选中规则();
        QCOMPARE(w->样式表当前文本(0), QString(now).remove(ruleStart, ruleEnd - ruleStart));
        QCOMPARE(rich_text::文档原文(doc).mid(正文起点(*w)), w->样式表当前文本(0) + u'\n');
        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(0), now);

        // The normaliser normalises the text as it is, whatever the pieces.
        w->规范化();
        QCOMPARE(w->样式表当前文本(0), 换行转换(规范化文本(now), QStringLiteral("\r\n")));
        for (QTextBlock b = w->RtbOld->document()->begin(); b.isValid(); b = b.next())
            QVERIFY(b.length() <= 2 * rich_text::kPieceLength);

        // 重新打开 puts the file's text back (its document built on a worker too), exactly.
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);  // the changes are given up
        w->重新打开();
        QVERIFY(QTest::qWaitFor([&] { return w->RtbOld->isEnabled(); }, 60000));
        QCOMPARE(rich_text::文档原文(w->RtbOld->document()), QString::fromUtf8(expected));
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(expected));
        QVERIFY(!w->有未保存修改());
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->保存();
        QCOMPARE(读文件(path), expected);
    }
};

QH_TEST_MAIN(TestOneLineFiles)
#include "test_one_line_files.moc"
