// The document window's saver, without a window: what 保存 and 另存为 write (the bytes as read
// while nothing is edited, else the text in the file's encoding with its byte-order mark), a
// failed or refused save that leaves the file and the unsaved state as they were, and the
// unsaved state itself (rule edits by the editor's state, other changes by the texts).
// Dialogs are answered through FakeDialogs.
#include "document/document_saver.h"
#include "document/source_bytes.h"
#include "css/css_engine.h"
#include "rules/html_document.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The old-text pane and the editor's state as the saver sees them.
struct 面板 {
    QStringList texts;
    quint64 state = 0;
    DocumentSaver::原文接口 接口()
    {
        return {[this] { return texts; },
                [this](qsizetype k, qsizetype begin, qsizetype end, const QString& text) {
                    if (k < 0 || k >= texts.size())
                        return false;
                    texts[k].replace(begin, end - begin, text);
                    return true;
                },
                [this] { return state; },
                [](qsizetype k) { return QStringLiteral("表%1").arg(k + 1); }};
    }
};

}  // namespace

class TestDocumentSaver : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;
    int number = 0;

    // A file written with bytes and read as the window reads it: the saver has recorded it and
    // the pane holds its text.
    QString 打开(const QByteArray& bytes, 面板& pane, DocumentSaver& saver)
    {
        const QString path = dir.filePath(QStringLiteral("sheet%1.css").arg(++number));
        写入文件(path, bytes);
        html::StyleSheet sheet;
        QString error;
        if (!html::readStyleSheetFile(path, &sheet, &error))
            return {};
        pane.texts = {sheet.cssText};
        saver.设置方式(1);
        saver.记录源文件(path, sheet.encoding, sheet.cssText);
        saver.记下基线();
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    // Nothing edited (or an edit typed back): exactly the bytes read, also where decoding and
    // encoding again would give others. An edit: the text in the file's own encoding, byte-order
    // mark and line breaks; the next save with nothing edited writes those bytes again.
    void writesTheBytesAsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("edited");  // the bytes after typing "X" at the end
        QTest::newRow("a byte no GB18030 character stands for")
            << QByteArray("a{content:\"\x81\"}\r\n") << QByteArray("a{content:\"\x81\"}\r\nX");
        QTest::newRow("Latin-1 without @charset, read as GB18030")
            << QByteArray("a{content:\"caf\xE9\"}\nb{}\n") << QByteArray("a{content:\"caf\xE9\"}\nb{}\nX");
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray sheet = utf16.encode(QStringLiteral("a{}\r\nb{}\nc{}\r"));
        QStringEncoder more(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16LE with BOM, mixed line breaks")
            << sheet << QByteArray(sheet + QByteArray(more.encode(QStringLiteral("X"))));
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" "p{x:\"中\"}") << QByteArray("\xEF\xBB\xBF" "p{x:\"中\"}X");
    }
    void writesTheBytesAsRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, edited);
        面板 pane;
        DocumentSaver saver(pane.接口());
        const QString path = 打开(bytes, pane, saver);
        QVERIFY(!path.isEmpty());
        const QString copy = dir.filePath(QStringLiteral("copy.css"));
        QVERIFY(saver.写回原文件(nullptr, path));
        QCOMPARE(读文件(path), bytes);
        QFile::remove(copy);
        dialogs->saveFileAnswers.enqueue(copy);
        QVERIFY(saver.另存到所选文件(nullptr));
        QCOMPARE(读文件(copy), bytes);

        // Typed, then typed back: the bytes as read.
        const QString text = pane.texts[0];
        pane.texts[0] += u'X';
        saver.原文已改动();
        pane.texts[0] = text;
        QVERIFY(saver.写回原文件(nullptr, path));
        QCOMPARE(读文件(path), bytes);
        if (edited.isEmpty())
            return;

        pane.texts[0] += u'X';
        saver.原文已改动();
        QVERIFY(saver.有未保存修改());
        QVERIFY(saver.写回原文件(nullptr, path));
        QCOMPARE(读文件(path), edited);
        QVERIFY(!saver.有未保存修改());
        QVERIFY(!saver.标记已修改());
        QFile::remove(copy);
        dialogs->saveFileAnswers.enqueue(copy);
        QVERIFY(saver.另存到所选文件(nullptr));
        QCOMPARE(读文件(copy), edited);
        QVERIFY(dialogs->messages.isEmpty());
    }

    // The pieces follow any sequence of replacements (the current text is what they spell), and
    // replacing each stretch back in reverse order gives the bytes as read, byte for byte, also
    // around bytes no character stands for. What is spliced in between reads back as the text
    // wherever no replaced stretch cuts such bytes.
    void piecesFollowReplacements()
    {
        QRandomGenerator random(20240601);
        // Pieces of files: CSS punctuation, characters of one and of several bytes, and bytes
        // that stand for nothing in the encoding the file is read in.
        const QList<QByteArray> alphabet{"a", "b", "{", "}", ":", ";", "\n", "\r\n", " ", "\"", "0", "\xE9",
                                         "\x81", "\xFF", "\xD6\xD0", "\xE4\xB8\xAD", "\x81\x30\x81\x30"};
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = round % 3 == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
            const int n = 10 + int(random.bounded(120));
            for (int i = 0; i < n; ++i)
                bytes += alphabet.at(int(random.bounded(int(alphabet.size()))));
            const css::DecodedText decoded = css::decodeStyleSheet(bytes);
            const QString original = decoded.text;
            const 原字节表 table = 原字节表::分析(bytes, decoded.encoding, original);
            QVERIFY(table.有效());
            拼接表 pieces;
            pieces.重置(original.size());
            QCOMPARE(拼接字节(table, pieces, original).value_or(QByteArray("-")), bytes);

            struct Step {
                qsizetype begin;
                QString before;
                QString after;
            };
            QList<Step> steps;
            QString current = original;
            for (int k = 0; k < 8; ++k) {
                const qsizetype b = random.bounded(int(current.size() + 1));
                const qsizetype e = b + random.bounded(int(current.size() - b + 1));
                const QString text = QString(int(random.bounded(4)), QChar(u'x' + int(random.bounded(3))));
                steps.append({b, current.mid(b, e - b), text});
                pieces.替换(original, b, e, text);
                current.replace(b, e - b, text);
                QString spelt;
                for (const 拼接表::片& p : pieces.片表())
                    spelt += p.原起点 >= 0 ? original.mid(p.原起点, p.原终点 - p.原起点) : p.新;
                QCOMPARE(spelt, current);
                拼接失败 why = 拼接失败::无;
                if (const std::optional<QByteArray> out = 拼接字节(table, pieces, original, &why); out && table.完好())
                    QCOMPARE(css::decodeStyleSheet(*out, decoded.encoding).text, current);
            }
            for (auto step = steps.rbegin(); step != steps.rend(); ++step)
                pieces.替换(original, step->begin, step->begin + step->after.size(), step->before);
            QVERIFY(pieces.未改动());
            QCOMPARE(拼接字节(table, pieces, original).value_or(QByteArray("-")), bytes);
            // The same when the pieces only learn the text at the end, as after typing.
            拼接表 typed;
            typed.重置(original.size());
            typed.同步(original, current);
            QString spelt;
            for (const 拼接表::片& p : typed.片表())
                spelt += p.原起点 >= 0 ? original.mid(p.原起点, p.原终点 - p.原起点) : p.新;
            QCOMPARE(spelt, current);
            typed.同步(original, original);
            QVERIFY(typed.未改动());
        }
    }

    // Where decoding replaced bytes the table knows it, and only there.
    void findsTheBytesDecodingReplaced_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("stretches");
        QTest::addColumn<QString>("first");  // the text of the first stretch
        QTest::newRow("valid UTF-8") << QByteArray("a{content:\"\xE4\xB8\xAD\"}") << 0 << QString();
        QTest::newRow("GB18030") << QByteArray("@charset \"gbk\";a{content:\"\xD6\xD0\"}") << 0 << QString();
        QTest::newRow("Latin-1 read as GB18030") << QByteArray("a{content:\"caf\xE9\"}\nb{content:\"\xE9\"}") << 2
                                                 << QStringLiteral("\uFFFD");
        QTest::newRow("two bytes side by side") << QByteArray("a{x:\"\xFF\xFF\"}") << 1 << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF" "a{x:\"\xC3\"}") << 1 << QStringLiteral("\uFFFD");
        QTest::newRow("UTF-16LE, a byte left over at the end")
            << QByteArray("\xFF\xFE" "a\0{\0}\0x", 9) << 1 << QStringLiteral("\uFFFD");
        QTest::newRow("a lead byte before a byte below \"0\" (GB18030)")
            << QByteArray("a{x:\"\x81\"}") << 1 << QStringLiteral("\uFFFD");
    }
    void findsTheBytesDecodingReplaced()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, stretches);
        QFETCH(QString, first);
        const css::DecodedText decoded = css::decodeStyleSheet(bytes);
        const 原字节表 table = 原字节表::分析(bytes, decoded.encoding, decoded.text);
        QVERIFY(table.有效());
        QCOMPARE(int(table.坏段表().size()), stretches);
        QCOMPARE(table.完好(), stretches == 0);
        if (stretches > 0) {
            const auto& bad = table.坏段表().front();
            QCOMPARE(decoded.text.mid(bad.文本起点, bad.文本终点 - bad.文本起点), first);
        }
        // Bytes that are not those the text came from.
        QByteArray other = bytes;
        other[table.标记长度()] = 'q';
        QVERIFY(!原字节表::分析(other, decoded.encoding, decoded.text).有效());
    }

    // A save that fails, or is refused, changes nothing: the file keeps its bytes and the
    // document stays unsaved, so that closing still asks.
    void aFailedSaveKeepsTheUnsavedState()
    {
        面板 pane;
        DocumentSaver saver(pane.接口());
        const QByteArray bytes("@charset \"iso-8859-1\";\na{content:\"caf\xE9\"}\n");
        const QString path = 打开(bytes, pane, saver);
        pane.texts[0] += QStringLiteral("/* 中文 */");  // Latin-1 cannot hold it
        saver.原文已改动();

        // The change to UTF-8 declined.
        dialogs->questionAnswers.enqueue(platform::MessageResult::No);
        QVERIFY(!saver.写回原文件(nullptr, path));
        QCOMPARE(读文件(path), bytes);
        QVERIFY(saver.有未保存修改());
        // A target that cannot be written.
        const QString gone = dir.filePath(QStringLiteral("gone/sheet.css"));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        QVERIFY(!saver.写回原文件(nullptr, gone));
        QVERIFY(dialogs->messages.last().text.startsWith(QStringLiteral("保存失败")));
        QVERIFY(!QFile::exists(gone));
        QVERIFY(saver.有未保存修改());
        dialogs->saveFileAnswers.enqueue(gone);
        QVERIFY(!saver.另存到所选文件(nullptr));
        QVERIFY(dialogs->messages.last().text.startsWith(QStringLiteral("另存为失败")));
        QVERIFY(saver.有未保存修改());
        QVERIFY(saver.标记已修改());
        // The pane's @charset was left alone by the failures; the save that works rewrites it.
        QVERIFY(pane.texts[0].startsWith(QStringLiteral("@charset \"iso-8859-1\"")));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        QVERIFY(saver.写回原文件(nullptr, path));
        QVERIFY(pane.texts[0].startsWith(QStringLiteral("@charset \"UTF-8\"")));
        QCOMPARE(读文件(path), pane.texts[0].toUtf8());
        QVERIFY(!saver.有未保存修改());
        QCOMPARE(saver.格式().编码, QByteArray("UTF-8"));
    }

    // Another program changed or removed the file after it was read: 保存 asks whether to
    // overwrite it (No the default), and on No offers to reopen it; nothing is written unless
    // the user says so. A file touched without a change in content is no change.
    void outsideChangeBeforeSave_data()
    {
        QTest::addColumn<QString>("change");     // what the other program does
        QTest::addColumn<bool>("edited");        // the pane edited first
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("asked");      // a part of the first question
        QTest::addColumn<QString>("result");     // "ours", "theirs", "none"
        QTest::addColumn<bool>("reopened");
        using R = platform::MessageResult;
        QTest::newRow("changed, not edited here, No, No")
            << "write" << false << QList<int>{int(R::No), int(R::No)} << "已被其他程序修改" << "theirs" << false;
        QTest::newRow("changed, edited, overwrite")
            << "write" << true << QList<int>{int(R::Yes)} << "已被其他程序修改" << "ours" << false;
        QTest::newRow("changed, edited, No, reopen")
            << "write" << true << QList<int>{int(R::No), int(R::Yes)} << "已被其他程序修改" << "theirs" << true;
        QTest::newRow("the same size, another content")
            << "same size" << true << QList<int>{int(R::No), int(R::No)} << "已被其他程序修改" << "theirs" << false;
        QTest::newRow("removed, No") << "remove" << true << QList<int>{int(R::No)} << "删除或移走" << "none" << false;
        QTest::newRow("removed, Yes") << "remove" << true << QList<int>{int(R::Yes)} << "删除或移走" << "ours" << false;
        QTest::newRow("touched only") << "touch" << true << QList<int>{int(R::Yes)} << "确认替换保存?" << "ours" << false;
    }
    void outsideChangeBeforeSave()
    {
        QFETCH(QString, change);
        QFETCH(bool, edited);
        QFETCH(QList<int>, answers);
        QFETCH(QString, asked);
        QFETCH(QString, result);
        QFETCH(bool, reopened);
        面板 pane;
        DocumentSaver saver(pane.接口());
        bool reopenCalled = false;
        saver.设置重新打开([&] { reopenCalled = true; });
        const QByteArray bytes("a{color:red}\n");
        const QString path = 打开(bytes, pane, saver);
        if (edited) {
            pane.texts[0] += QStringLiteral("b{}\n");
            saver.原文已改动();
        }
        const QByteArray theirs = change == u"same size" ? QByteArray("a{color:tan}\n") : QByteArray("a{color:blue}\n");
        if (change == u"remove") {
            QVERIFY(QFile::remove(path));
        } else if (change == u"touch") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        } else {
            写入文件(path, theirs);
        }
        for (int answer : answers)
            dialogs->questionAnswers.enqueue(platform::MessageResult(answer));
        const bool written = saver.保存(nullptr, path);
        QCOMPARE(dialogs->messages.size(), answers.size());
        QVERIFY2(dialogs->messages.first().text.contains(asked), qPrintable(dialogs->messages.first().text));
        if (asked != u"确认替换保存?") {
            for (const ShownMessage& m : dialogs->messages)
                QCOMPARE(m.defaultButton, platform::MessageResult::No);
        }
        QCOMPARE(reopenCalled, reopened);
        const QByteArray ours = edited ? QByteArray("a{color:red}\nb{}\n") : bytes;
        QCOMPARE(written, result == u"ours");
        if (result == u"ours")
            QCOMPARE(读文件(path), ours);
        else if (result == u"theirs")
            QCOMPARE(读文件(path), theirs);
        else
            QVERIFY(!QFile::exists(path));
        QCOMPARE(saver.有未保存修改(), edited && !written);
        // Once written, the file is what was written: the next save asks only "确认替换保存?".
        if (written) {
            dialogs->messages.clear();
            dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
            QVERIFY(saver.保存(nullptr, path));
            QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("确认替换保存?")});
        }
    }

    // A replaced file keeps its permissions (and, run as root, its owner); a read-only one is
    // not replaced, by 保存 nor by 另存为, and says why; a symbolic link stays a link to the file
    // it names, which receives the text.
    void permissionsAndOwner_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("foreignOwner");
        QTest::newRow("0640") << 0640 << false << false;
        QTest::newRow("0755") << 0755 << false << false;
        QTest::newRow("read-only 0444") << 0444 << false << false;
        QTest::newRow("read-only 0400, through a link") << 0400 << true << false;
        QTest::newRow("0664 through a link") << 0664 << true << false;
        QTest::newRow("another user's file, run as root") << 0644 << false << true;
    }
    void permissionsAndOwner()
    {
        QFETCH(int, mode);
        QFETCH(bool, link);
        QFETCH(bool, foreignOwner);
        if (foreignOwner && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        面板 pane;
        DocumentSaver saver(pane.接口());
        const QByteArray bytes("a{}\n");
        QString path = 打开(bytes, pane, saver);
        QString target = path;
        if (link) {
            target = path + QStringLiteral(".target");
            QVERIFY(QFile::rename(path, target));
            QVERIFY(QFile::link(QFileInfo(target).fileName(), path));
            saver.记录源文件(path, "UTF-8", pane.texts[0]);
        }
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(mode)) == 0);
        if (foreignOwner)
            QVERIFY(::chown(QFile::encodeName(target).constData(), 65534, 65534) == 0);
        pane.texts[0] += QStringLiteral("b{}");
        saver.原文已改动();
        const bool readOnly = (mode & 0222) == 0;
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        QCOMPARE(saver.保存(nullptr, path), !readOnly);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(QFileInfo(path).isSymLink(), link);
        if (foreignOwner)
            QCOMPARE(int(st.st_uid), 65534);
        if (readOnly) {
            QCOMPARE(读文件(target), bytes);
            QVERIFY(dialogs->messages.last().text.contains(QStringLiteral("只读")));
            QCOMPARE(dialogs->messages.last().icon, platform::MessageIcon::Warning);
            // 另存为 onto it: asked about replacing, then refused all the same.
            const QString copy = dir.filePath(QStringLiteral("readonly-copy.css"));
            写入文件(copy, "x{}");
            QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0444) == 0);
            dialogs->saveFileAnswers.enqueue(copy);
            dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
            QVERIFY(!saver.另存到所选文件(nullptr));
            QCOMPARE(读文件(copy), QByteArray("x{}"));
            QVERIFY(dialogs->messages.last().text.contains(QStringLiteral("只读")));
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(copy);
        } else {
            QCOMPARE(读文件(target), QByteArray("a{}\nb{}"));
        }
    }

    // 另存为 opens where it is told, and asks before it replaces another file (No the default).
    void saveAsAsksBeforeReplacing()
    {
        面板 pane;
        DocumentSaver saver(pane.接口());
        const QString path = 打开("a{}", pane, saver);
        const QString other = dir.filePath(QStringLiteral("other.css"));
        写入文件(other, "keep{}");
        dialogs->saveFileAnswers.enqueue(other);
        QVERIFY(!saver.另存到所选文件(nullptr, path));
        QCOMPARE(dialogs->saveStartPaths, QStringList{path});
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().text.contains(QStringLiteral("已经存在")));
        QCOMPARE(dialogs->messages.first().defaultButton, platform::MessageResult::No);
        QCOMPARE(读文件(other), QByteArray("keep{}"));
        dialogs->saveFileAnswers.enqueue(other);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        QVERIFY(saver.另存到所选文件(nullptr, path));
        QCOMPARE(读文件(other), QByteArray("a{}"));
    }

    // 保存 writes back only a single file that was read: otherwise it says why and writes
    // nothing; an empty address box does nothing at all.
    void saveRefusals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("message");  // a part of it; empty: nothing shown
        QTest::newRow("several files") << 2 << true << QStringLiteral("另存为");
        QTest::newRow("web page") << 3 << true << QStringLiteral("另存为");
        QTest::newRow("a file not read") << 1 << false << QStringLiteral("没有成功读入");
        QTest::newRow("read, the question answered No") << 1 << true << QStringLiteral("确认替换保存?");
    }
    void saveRefusals()
    {
        QFETCH(int, mode);
        QFETCH(bool, read);
        QFETCH(QString, message);
        面板 pane;
        DocumentSaver saver(pane.接口());
        const QString path = 打开("a{}", pane, saver);
        saver.设置方式(qint16(mode));
        if (!read)
            saver.忘记源文件();
        pane.texts[0] = QStringLiteral("b{}");
        QVERIFY(!saver.保存(nullptr, QString()));
        QVERIFY(dialogs->messages.isEmpty());
        QVERIFY(!saver.保存(nullptr, path));
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY2(dialogs->messages.first().text.contains(message), qPrintable(dialogs->messages.first().text));
        QCOMPARE(读文件(path), QByteArray("a{}"));
    }

    // Rule edits are told by the editor's state (an undo back to the saved state is no change);
    // other changes by comparing the texts, while the caption's mark stays from the first one
    // on until a save. Changes made under 不算改动 are not changes of the text.
    void unsavedState()
    {
        面板 pane;
        DocumentSaver saver(pane.接口());
        QSignalSpy changed(&saver, &DocumentSaver::stateChanged);
        打开("a{}", pane, saver);
        QVERIFY(!saver.有未保存修改());
        QVERIFY(!saver.标记已修改());

        pane.state = 7;  // an edit
        QVERIFY(saver.有未保存修改());
        QVERIFY(saver.标记已修改());
        pane.state = 0;  // undone
        QVERIFY(!saver.有未保存修改());
        QVERIFY(!saver.标记已修改());

        {
            const auto quiet = saver.不算改动();
            saver.原文已改动();
        }
        QVERIFY(!saver.标记已修改());
        changed.clear();
        pane.texts[0] += QStringLiteral("b{}");
        saver.原文已改动();
        saver.原文已改动();
        QCOMPARE(changed.size(), 1);
        QVERIFY(saver.有未保存修改());
        pane.texts[0].chop(3);  // typed back
        QVERIFY(!saver.有未保存修改());
        QVERIFY(saver.标记已修改());

        // 另存为 of a single file leaves it unsaved (its own file still differs); of a document
        // of several files it is the saved state.
        pane.texts[0] += QStringLiteral("c{}");
        dialogs->saveFileAnswers.enqueue(dir.filePath(QStringLiteral("one.css")));
        QVERIFY(saver.另存到所选文件(nullptr));
        QVERIFY(saver.有未保存修改());
        saver.设置方式(2);
        dialogs->saveFileAnswers.enqueue(dir.filePath(QStringLiteral("several.css")));
        QVERIFY(saver.另存到所选文件(nullptr));
        QVERIFY(!saver.有未保存修改());
        QVERIFY(!saver.标记已修改());
        QCOMPARE(读文件(dir.filePath(QStringLiteral("several.css"))), QByteArray("a{}c{}"));
    }
};

QH_TEST_MAIN(TestDocumentSaver)
#include "test_document_saver.moc"
