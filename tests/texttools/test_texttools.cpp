// The text tools on plain text: normaliser, url() listing, find, and writing files.
#include "texttools/find_and_save.h"
#include "texttools/normaliser.h"
#include "texttools/sheet_text.h"
#include "texttools/url_extraction.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

// An unreadable file gives a marker text instead of empty bytes, so a failed read shows up in a
// comparison and cannot pass for an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Replaces whatever the file held. A short write counts as failure, and the QFile closes the file
// on return, so a caller can read it straight away.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// Qt Test pairs each slot with the slot of the same name plus "_data" and runs it once per row.
// The slots share no members, so a row can be run alone and in any order.
class TestTextTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- normaliser -------------------------------------------------------------------------

    void normaliserWorkedExample()
    {
        const QString text = QStringLiteral("h1 { color: red; margin : 0 }\r\n/* c */ p{x:y}");
        // Splitting at CR LF makes a failure name the line that differs. The text ends in "}" and
        // two line breaks, which gives the two empty strings at the end of the list.
        const QStringList lines = 规范化文本(text).split(QStringLiteral("\r\n"));
        const QStringList expected = {"h1{", "color: red;", "margin : 0}", "", "/* c */", "p{",
                                      "x:y}", "", ""};
        QCOMPARE(lines, expected);
    }

    void normaliser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        // White space at the start is folded like any other and not trimmed: CR LF becomes one
        // space.
        QTest::newRow("leading line break") << "\r\na{b}" << " a{\r\nb}\r\n\r\n";
        QTest::newRow("leading tab and spaces") << "\t  x" << " x";
        QTest::newRow("trailing space stays") << "x " << "x ";
        // The space has to stay because "url(" begins a url token in CSS, while "url (" is a plain
        // word followed by a parenthesis.
        QTest::newRow("space before ( after a word stays") << "url (a.png)" << "url (a.png)";
        QTest::newRow("last declaration without ;") << "p{a:b;c:d}" << "p{\r\na:b;\r\nc:d}\r\n\r\n";
        // The ";" belongs to the unquoted url token, so no line break may follow it.
        QTest::newRow("data address is not split")
            << "url(data:image/svg+xml;charset=utf8,x)"
            << "url(data:image/svg+xml;charset=utf8,x)";
        QTest::newRow("; inside a string is not split") << "a{content:\"x;y\"}"
                                                        << "a{\r\ncontent:\"x;y\"}\r\n\r\n";
        QTest::newRow("long run of spaces") << "a" + QString(1001, u' ') + "b" << "a b";
        // The length counts UTF-16 units: four letters, one space and four line break characters
        // make 9. The lone CR and the run CR CR LF each fold to one space.
        QTest::newRow("lone CR and CR CR LF") << QString::fromUtf16(u"a b\rc\r\r\nd", 9)
                                              << "a b c d";
        QTest::newRow("colon untouched") << "a : b" << "a : b";
        // The line break after a comment takes the place of the white space that stood there; it
        // is not added to it.
        QTest::newRow("comment end") << "/*x*/  a" << "/*x*/\r\na";
    }
    void normaliser()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Kept to show that the call leaves the text it is given unchanged.
        const QString before = text;
        QCOMPARE(规范化文本(text), expected);
        QCOMPARE(text, before);
    }

    void normaliserIsIdempotent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("worked example") << "h1 { color: red; margin : 0 }\r\n/* c */ p{x:y}";
        QTest::newRow("stylesheet with heading")
            << "http://example.org/a.css\r\n@media screen {\r\n  .a , .b { margin:0 ; "
               "background : url (x.png) }\r\n}\r\n/* end */ @font-face{src:url(f.woff)}\r\n";
        QTest::newRow("odd punctuation") << "} ; { */ ( ;; }}{{ /**/ x";
    }
    void normaliserIsIdempotent()
    {
        QFETCH(QString, text);
        // The first result is the expected value of the second pass, so these rows need no text
        // written out by hand.
        const QString once = 规范化文本(text);
        QCOMPARE(规范化文本(once), once);
    }

    // ---- URL extraction ---------------------------------------------------------------------

    void urlList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("references");
        // White space is trimmed only outside the quotes; the quotes and the space between them
        // are part of the reference.
        QTest::newRow("double quotes kept, spaces trimmed")
            << "a{b:url(  \"x y.png\"  )}" << QStringList{"\"x y.png\""};
        QTest::newRow("apostrophes kept") << "url('a.png')" << QStringList{"'a.png'"};
        QTest::newRow("in order, repeats kept")
            << "x url(b) y url(a) url(b)" << QStringList{"b", "a", "b"};
        // Empty parentheses and parentheses holding only spaces add no entry, not even an empty
        // one.
        QTest::newRow("empty parentheses") << "url() url(   ) url(z)" << QStringList{"z"};
        QTest::newRow("unclosed") << "a{b:url(a.png}" << QStringList{};
        // The reference ends at the first ")" even inside quotes: from "a(1).png" in quotes, the
        // opening quote and a(1 are left.
        QTest::newRow("cut at the first )") << "url(\"a(1).png\")" << QStringList{"\"a(1"};
        QTest::newRow("capitals are no cut") << "URL(a.png) Url(b.png)" << QStringList{};
        // This function takes the text as it stands, without normalising it first, and looks for
        // "url(" written together.
        QTest::newRow("space before ( not joined here") << "url (c.png)" << QStringList{};
        QTest::newRow("no url at all") << "p{color:red}" << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void urlList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, references);
        // Old entries are put in first to show that the list is replaced and not appended to.
        QStringList list{"stale", "entries"};
        提取网址到数组(text, list);
        // The list begins with one empty string and the references follow from index 1, so a
        // caller that wants only references has to drop the first entry.
        QCOMPARE(list, QStringList{QString()} + references);
    }

    void urlResult_data()
    {
        QTest::addColumn<QString>("paneText");
        QTest::addColumn<QString>("expected");
        // Every reference is followed by CR LF, the last one too; with no reference the result is
        // an empty text.
        QTest::newRow("two references")
            << "a{background:url( 'a.png' )}\r\nb{x:url(b.gif)}" << "'a.png'\r\nb.gif\r\n";
        // "url (" is no url() for a browser, and the normaliser keeps it apart.
        QTest::newRow("space before ( is no url") << "url (c.png)" << "";
        QTest::newRow("data address listed whole")
            << "i{src:url(data:image/png;base64,AAA)}" << "data:image/png;base64,AAA\r\n";
        QTest::newRow("url() only") << "a{b:url( )}" << "";
        QTest::newRow("unclosed url(") << "a{b:url(x.png" << "";
        QTest::newRow("no url") << "p{color:red}" << "";
        QTest::newRow("empty pane") << QString() << "";
    }
    void urlResult()
    {
        QFETCH(QString, paneText);
        QFETCH(QString, expected);
        QCOMPARE(提取网址结果(paneText), expected);
    }

    // ---- find -------------------------------------------------------------------------------

    void findNext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<qsizetype>("selStart");
        QTest::addColumn<qsizetype>("expected");
        // The expected positions fit a search that begins at selStart plus the length of the
        // search text. Here that is 0 + 5, exactly where COLOR stands, so a match at the first
        // place searched counts.
        QTest::newRow("letter case ignored") << "body{COLOR:red}" << "color" << qsizetype(0)
                                             << qsizetype(5);
        // From 0 the search begins at 5, so the match at 0 is passed over and the one at 8 is
        // found.
        QTest::newRow("first character missed from the start")
            << "color x color" << "color" << qsizetype(0) << qsizetype(8);
        // From 2 the search begins at 4. The match at 3, which shares a character with the one at
        // 2, is skipped, and the next stands at 6.
        QTest::newRow("overlap with the match skipped")
            << "x aaa aa" << "aa" << qsizetype(2) << qsizetype(6);
        QTest::newRow("behind the last one") << "a.b.c" << "." << qsizetype(3) << qsizetype(-1);
        // 2 + 2 lies beyond the length 3; that must give -1 and not an access past the end.
        QTest::newRow("start beyond the end") << "abc" << "bc" << qsizetype(2) << qsizetype(-1);
        // An empty text would match at every position, so it counts as not found.
        QTest::newRow("empty search text") << "abc" << "" << qsizetype(0) << qsizetype(-1);
        QTest::newRow("Chinese text") << "宋体 字体 字体" << "字体" << qsizetype(0)
                                      << qsizetype(3);
    }
    void findNext()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(qsizetype, selStart);
        QFETCH(qsizetype, expected);
        QCOMPARE(查找下一处(text, what, selStart), expected);
    }

    // Each click starts at the previous match: a one-character search text advances one
    // occurrence per click and ends at the last one.
    void findStepsToTheEnd()
    {
        const QString text = QStringLiteral(";a;b;;c");
        QList<qsizetype> found;
        qsizetype caret = 0;
        // The ";" at 0 is missed because the first search already starts behind it. The carets 0,
        // 2 and 4 then give 2, 4 and 5, and from 5 the result is -1, which ends the loop.
        for (qsizetype at = 查找下一处(text, ";", caret); at >= 0; at = 查找下一处(text, ";", caret)) {
            found.append(at);
            // Without this step the loop would find the same place again and not end.
            caret = at;
        }
        QCOMPARE(found, (QList<qsizetype>{2, 4, 5}));
        // The message repeats the search text in the letter case it was typed in, although the
        // search ignores case.
        QCOMPARE(未找到提示("COLOR"), QStringLiteral("不存在：COLOR\r\n或者已经到了文本尾部。"));
    }

    // ---- save -------------------------------------------------------------------------------

    void saveRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("decodeAs");
        QTest::addColumn<QByteArray>("head");
        // An empty encoding name means UTF-8. The head "http:" also shows that no byte order mark
        // is written in front.
        QTest::newRow("default is UTF-8") << QByteArray() << QByteArray("UTF-8")
                                          << QByteArray("http:");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray("UTF-8") << QByteArray("http:");
        QTest::newRow("GB18030") << QByteArray("GB18030") << QByteArray("GB18030")
                                 << QByteArray("http:");
        // The length is given because the bytes hold a NUL, at which a plain literal would be cut
        // off.
        QTest::newRow("UTF-16LE with BOM") << QByteArray("UTF-16LE") << QByteArray("UTF-16LE")
                                           << QByteArray("\xFF\xFEh\0", 4);
        QTest::newRow("UTF-16BE with BOM") << QByteArray("UTF-16BE") << QByteArray("UTF-16BE")
                                           << QByteArray("\xFE\xFF\0h", 4);
    }
    void saveRoundTrip()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, decodeAs);
        QFETCH(QByteArray, head);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("样式.css"));
        // The old content is longer than the new, so any remainder of it left behind the new text
        // would fail the comparison.
        QVERIFY(writeBytes(path, "old content that is longer than the new one"));
        const QString text = QStringLiteral("http://example.org/a.css\r\n/* 中文注释 */ p{font:宋体}");
        QString error;
        QVERIFY2(写入文本文件(path, text, encoding, &error), qPrintable(error));
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith(head));
        QStringDecoder decoder(decodeAs.constData());
        QCOMPARE(QString(decoder.decode(bytes)), text);
        // The target must be the only file left in the folder, with no temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"样式.css"});
    }

    void gb18030Bytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.css"));
        // A caller that needs no message may pass a null error pointer. The line break is written
        // as given, with no CR added or taken away.
        QVERIFY(写入文本文件(path, QStringLiteral("中\r\n"), "GB18030", nullptr));
        QCOMPARE(readAll(path), QByteArray("\xD6\xD0\r\n"));
    }

    // A write that fails leaves whatever stood at the target as it was and says why.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("missing folder") << "no/such/folder/a.css" << "x" << QByteArray();
        QTest::newRow("target is a folder") << "folder" << "x" << QByteArray();
        // The file name leaves no room for the temporary file's suffix beside it.
        QTest::newRow("no room for the temporary file") << QString(250, u'n') << "x" << QByteArray();
        // Characters the encoding lacks make the save fail; they are not replaced by a substitute
        // such as "?".
        QTest::newRow("text the encoding cannot hold") << "old.css" << "中文" << QByteArray("ISO-8859-1");
        QTest::newRow("unknown encoding") << "old.css" << "x" << QByteArray("no-such-encoding");
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QByteArray, encoding);
        QTemporaryDir dir;
        const QString path = dir.filePath(target);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(writeBytes(dir.filePath("folder/inside.css"), "inside"));
        // The other two rows have no file at the target: one lies in a folder that does not exist,
        // the other is itself a folder.
        if (!target.contains(u'/') && target != QStringLiteral("folder"))
            QVERIFY(writeBytes(path, "old"));

        QString error;
        QVERIFY(!写入文本文件(path, text, encoding, &error));
        QVERIFY2(error.startsWith(QStringLiteral("保存失败：")), qPrintable(error));
        QCOMPARE(readAll(dir.filePath("folder/inside.css")), QByteArray("inside"));
        if (QFileInfo(path).isFile())
            QCOMPARE(readAll(path), QByteArray("old"));
        // Hidden files are listed too, so a temporary file whose name begins with a dot would be
        // counted. The one file allowed is the old target.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.size() <= 1, qPrintable(left.join(u',')));
        // An empty path must fail as well, whatever the text and the encoding.
        QVERIFY(!写入文本文件(QString(), text, encoding, &error));
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LF to CR LF") << "a\nb\n" << "\r\n" << "a\r\nb\r\n";
        // CR LF counts as one break; converting its LF alone would give CR CR LF.
        QTest::newRow("CR LF not doubled") << "a\r\nb" << "\r\n" << "a\r\nb";
        QTest::newRow("LF to CR") << "a\n\nb" << "\r" << "a\r\rb";
        QTest::newRow("LF stays LF") << "a\nb" << "\n" << "a\nb";
    }
    void lineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, lineBreak);
        QFETCH(QString, expected);
        QCOMPARE(换行转换(text, lineBreak), expected);
    }

    void detectLineBreak_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The first break in the bytes decides, even when others of a different kind follow.
        QTest::newRow("CR LF") << QByteArray("a{}\r\nb\n") << "\r\n";
        QTest::newRow("LF first") << QByteArray("a\nb\r\n") << "\n";
        QTest::newRow("CR") << QByteArray("a\rb") << "\r";
        // No byte follows that could make it a CR LF, so it counts as a lone CR.
        QTest::newRow("CR at the very end") << QByteArray("a\r") << "\r";
        // Without any break to go by, the answer is CR LF.
        QTest::newRow("none") << QByteArray("a{}") << "\r\n";
        QTest::newRow("empty") << QByteArray() << "\r\n";
        QTest::newRow("GB18030") << QByteArray("\xD6\xD0\n") << "\n";
        // The literal is in two parts because "a" is a hexadecimal digit and would otherwise be
        // read as part of the escape \xFE.
        QTest::newRow("UTF-16LE CR LF") << QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8) << "\r\n";
        QTest::newRow("UTF-16LE LF") << QByteArray("\xFF\xFE" "a\0\n\0", 6) << "\n";
        QTest::newRow("UTF-16BE CR") << QByteArray("\xFE\xFF\0a\0\r\0b", 8) << "\r";
        // The bytes 0D 4E are the one character U+4E0D in little-endian order. A search byte by
        // byte would take the 0D for a CR, so the text has to be read in units of two bytes.
        QTest::newRow("UTF-16LE, 0x0D byte inside a character")
            << QByteArray("\xFF\xFE\x0D\x4E\n\0", 6) << "\n";
    }
    void detectLineBreak()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(探测换行(bytes), expected);
    }

    void saveAsPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no extension") << "/t/a" << "/t/a.CSS";
        QTest::newRow("css") << "/t/a.css" << "/t/a.css";
        QTest::newRow("txt") << "/t/a.txt" << "/t/a.txt";
        // The dot in the folder name does not count as an extension; only the file name is looked
        // at.
        QTest::newRow("dot only in the folder") << "/t.d/样式" << "/t.d/样式.CSS";
        // An empty path stays empty, so that a cancelled choice does not turn into a file named
        // ".CSS".
        QTest::newRow("cancelled") << "" << "";
    }
    void saveAsPath()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QCOMPARE(另存为路径(chosen), expected);
    }

    // ---- a sheet's text and the pane ---------------------------------------------------------

    // A change made in the pane (where every line break is one "\n") comes back into the sheet's
    // text: only the changed part is new; every untouched line break stays as written.
    void mergePaneChange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<QString>("expected");
        // The pane shows CR LF, LF, CR and U+2028 all as "\n", so it cannot tell them apart; the
        // stored text has to supply the original breaks.
        QTest::newRow("nothing changed, mixed breaks") << "a\r\nb\nc\rd\u2028e" << "a\nb\nc\nd\ne" << "\r\n"
                                                     << "a\r\nb\nc\rd\u2028e";
        QTest::newRow("typed at the end") << "a\r\nb\n" << "a\nb\nX" << "\r\n" << "a\r\nb\nX";
        // Only the typed line takes the given break: "new" and its "\n" go in as "new" and CR LF,
        // between the stored parts.
        QTest::newRow("typed line gets the sheet's break") << "a\r\nb" << "a\nnew\nb" << "\r\n" << "a\r\nnew\r\nb";
        // The break after "a" is kept and "bb" goes with its own CR. The given "\n" is not used,
        // since nothing new holds a break.
        QTest::newRow("deleted in the middle") << "a\r\nbb\rc" << "a\nc" << "\n" << "a\r\nc";
        QTest::newRow("everything replaced") << "a\r\n" << "z" << "\n" << "z";
        QTest::newRow("no-break space stays") << "a\u00a0b\r\n" << "a\u00a0bX\n" << "\r\n" << "a\u00a0bX\r\n";
        // The old pane text "aa\naa" is both the beginning and the end of the new one. The two
        // matches must not claim the same characters twice; what is left as new is one break and
        // "aa".
        QTest::newRow("repeated text: the change is not doubled") << "aa\r\naa" << "aa\naa\naa" << "\r\n"
                                                                    << "aa\r\naa\r\naa";
    }
    void mergePaneChange()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pane);
        QFETCH(QString, lineBreak);
        QFETCH(QString, expected);
        const QString merged = 合入面板修改(stored, pane, lineBreak);
        QCOMPARE(merged, expected);
        // Turned back into pane form, the merged text must give what the pane shows, or the next
        // merge would start from a false difference.
        QCOMPARE(面板形式(merged), pane);
    }

    // A replacement never splits a CR LF pair, and says where it lands in the pane.
    void alignedReplacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("newText");
        QTest::newRow("plain") << "a\r\nbc\r\n" << 3 << 4 << "XY";
        // Position 2 is the LF of the pair. The plain result is "a" and CR, so the pane keeps its
        // break, and the replacement has to take in the CR to describe that.
        QTest::newRow("begins between CR and LF") << "a\r\nb" << 2 << 4 << "";
        QTest::newRow("ends between CR and LF") << "a\r\nb" << 0 << 2 << "Z";
        // Taking out the X turns two breaks into one CR LF. In the pane "a\nX\nb" becomes "a\nb",
        // so a break disappears together with the X.
        QTest::newRow("joins a CR and an LF") << "a\rX\nb" << 2 << 3 << "";
        // The new CR and the LF behind it form one pair, so the pane loses the "b" and gains no
        // break.
        QTest::newRow("new text ends in CR before an LF") << "ab\ncd" << 1 << 2 << "\r";
        QTest::newRow("past the end is clamped") << "abc" << 1 << 99 << "-";
    }
    void alignedReplacement()
    {
        QFETCH(QString, text);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(QString, newText);
        // The range that comes back may be wider than the one asked for; its text then also holds
        // the neighbouring characters taken in.
        const 片段替换 r = 对齐替换(text, begin, end, newText);
        QString replaced = text;
        replaced.replace(r.begin, r.end - r.begin, r.text);
        QString direct = text;
        // The end is limited by the clamped begin, so the length passed on is not negative. In the
        // last row 99 becomes 3, and "abc" turns into "a-".
        const qsizetype b = std::clamp<qsizetype>(begin, 0, text.size());
        direct.replace(b, std::clamp<qsizetype>(end, b, text.size()) - b, newText);
        QCOMPARE(replaced, direct);  // the same result as the plain replacement
        // The pane's text changes exactly in the stretch it names.
        QString pane = 面板形式(text);
        // Pane positions differ from text positions, because a CR LF is two characters in the text
        // and one in the pane. The new text is converted on its own, which gives the right result
        // only if no pair is split at its edges.
        pane.replace(r.面板起点, r.面板终点 - r.面板起点, 面板形式(r.text));
        QCOMPARE(pane, 面板形式(replaced));
    }

    void charsetNamesUtf8()
    {
        bool changed = false;
        QCOMPARE(声明为UTF8(QStringLiteral("@charset \"iso-8859-1\";\na{}"), &changed),
                 QStringLiteral("@charset \"UTF-8\";\na{}"));
        QVERIFY(changed);
        // The flag is still true from the call before, so this also shows that the function sets
        // it to false itself. The name is compared without regard to letter case and stays as
        // written.
        QCOMPARE(声明为UTF8(QStringLiteral("@charset \"utf-8\";a{}"), &changed), QStringLiteral("@charset \"utf-8\";a{}"));
        QVERIFY(!changed);
        // In CSS an @charset counts only at the very start of the sheet; behind a space it is left
        // alone.
        QCOMPARE(声明为UTF8(QStringLiteral(" @charset \"latin1\";"), &changed), QStringLiteral(" @charset \"latin1\";"));
        QVERIFY(!changed);
    }
};

QH_TEST_MAIN(TestTextTools)
#include "test_texttools.moc"
