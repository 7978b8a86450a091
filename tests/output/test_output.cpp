// The output layer every command writes through: UTF-8 of everything written as one text (a
// surrogate pair split between writes stays one character, a lone surrogate is U+FFFD), JSON
// strings escaped as the batch command promises, and system error texts in Chinese.
#include "output/json_writer.h"
#include "output/system_error.h"
#include "output/utf8_sink.h"
#include "tests/support/test_main.h"

#include <QFileInfo>
#include <QTest>

#include <cerrno>

namespace {

// A write: "T:" text through the encoder, "L:" an ASCII literal, "B:" bytes already UTF-8.
QByteArray written(const QStringList& writes)
{
    QByteArray out;
    // The callback gathers whatever the sink hands over; returning true reports the bytes as
    // taken. A callback that returns false is what failedTarget tries.
    output::Utf8Sink sink([&](QByteArrayView bytes) {
        out.append(bytes);
        return true;
    });
    for (const QString& w : writes) {
        // Each entry starts with a two-character tag, which is cut off here. "T:样式 a" writes "样式
        // a", while "L:{" writes a single brace through the literal overload.
        const QString text = w.mid(2);
        if (w.startsWith(QLatin1String("T:")))
            sink.write(QStringView(text));
        else if (w.startsWith(QLatin1String("L:")))
            sink.write(QLatin1StringView(text.toLatin1()));
        else
            sink.writeUtf8(text.toUtf8());
    }
    // finish() has to come before out is returned: it pushes out buffered bytes and settles a high
    // surrogate still waiting for its partner, which then becomes U+FFFD.
    sink.finish();
    return out;
}

// Builds a string from raw UTF-16 code units, so a test can hold half a surrogate pair. 0xD83D
// followed by 0xDC4D is U+1F44D, the four bytes F0 9F 91 8D; either one alone is not a character.
QString units(std::initializer_list<char16_t> codes)
{
    QString s;
    for (const char16_t c : codes)
        s.append(QChar(c));
    return s;
}

QByteArray jsonString(const QString& text)
{
    QByteArray out;
    {
        // The inner block ends the sink's life before out is returned. finish() is not called
        // here, so the result relies on the sink's destructor delivering what is still buffered.
        output::Utf8Sink sink([&](QByteArrayView bytes) {
            out.append(bytes);
            return true;
        });
        output::writeJsonString(sink, text);
    }
    return out;
}

}  // namespace

class TestOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void utf8_data()
    {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Chinese and ASCII") << QStringList{"T:样式 a", "L:{", "B:表"} << QByteArray("样式 a{表");
        QTest::newRow("pair split between two writes")
            << QStringList{QStringLiteral("T:") + units({0xD83D}), QStringLiteral("T:") + units({0xDC4D})}
            << QByteArray("\xF0\x9F\x91\x8D");
        // The expected literal is split before "b" because a hex escape takes in every hex digit
        // after it: "\xBDb" would be read as one escape. The rows ending in x, y or a quote need
        // no split.
        QTest::newRow("lone high surrogate before text")
            << QStringList{QStringLiteral("T:a") + units({0xD800}), QStringLiteral("T:b")} << QByteArray("a\xEF\xBF\xBD" "b");
        QTest::newRow("lone high surrogate before a literal")
            << QStringList{QStringLiteral("T:") + units({0xD800}), QStringLiteral("L:\"")} << QByteArray("\xEF\xBF\xBD\"");
        QTest::newRow("lone high surrogate before bytes")
            << QStringList{QStringLiteral("T:") + units({0xD800}), QStringLiteral("B:x")} << QByteArray("\xEF\xBF\xBDx");
        QTest::newRow("lone high surrogate at the end")
            << QStringList{QStringLiteral("T:x") + units({0xDBFF})} << QByteArray("x\xEF\xBF\xBD");
        QTest::newRow("lone low surrogate")
            << QStringList{QStringLiteral("T:") + units({0xDC00}) + QStringLiteral("y")} << QByteArray("\xEF\xBF\xBDy");
    }
    void utf8()
    {
        QFETCH(QStringList, writes);
        QFETCH(QByteArray, expected);
        QCOMPARE(written(writes), expected);
    }

    // Text longer than the buffer goes out in full buffers; a pair on the edge of a piece stays
    // whole.
    void longTextInBuffers()
    {
        // In UTF-8 this is 300000 × 3 + 4 + 300000 = 1200004 bytes, more than the 1048576 allowed
        // for one delivery below, so the sink has to hand it over in at least two pieces.
        const QString text = QString(300000, u'中') + QStringLiteral("👍") + QString(300000, u'a');
        QByteArray out;
        qsizetype largest = 0;
        {
            output::Utf8Sink sink([&](QByteArrayView bytes) {
                // Remembers the biggest single delivery, since the joined output alone would not
                // show whether the size limit was kept.
                largest = std::max(largest, bytes.size());
                out.append(bytes);
                return true;
            });
            sink.write(text);
            QVERIFY(sink.finish());
        }
        QCOMPARE(out, text.toUtf8());
        QVERIFY(largest <= (1 << 20));
    }

    void failedTarget()
    {
        // This target refuses everything. A text of one character may still sit in the buffer
        // after write(), so the failure is looked for only once finish() has tried to deliver it.
        output::Utf8Sink sink([](QByteArrayView) { return false; });
        sink.write(QStringLiteral("x"));
        QVERIFY(!sink.finish());
        QVERIFY(sink.failed());
    }

    void jsonStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QStringLiteral("a 样式 👍") << QByteArray("\"a 样式 👍\"");
        QTest::newRow("quote and backslash") << QStringLiteral("\"\\") << QByteArray("\"\\\"\\\\\"");
        QTest::newRow("short escapes") << QStringLiteral("\n\r\t\b\f") << QByteArray("\"\\n\\r\\t\\b\\f\"");
        QTest::newRow("other control characters") << units({0x01, 0x1F, 0x7F}) << QByteArray("\"\\u0001\\u001f\x7F\"");
        // JSON allows these two characters unescaped, but older JavaScript treats them as line
        // ends inside a string literal, so the writer is held to escaping them.
        QTest::newRow("line and paragraph separators") << units({u'a', 0x2028, 0x2029}) << QByteArray("\"a\\u2028\\u2029\"");
        // The quote after the lone surrogate checks that replacing the bad unit does not swallow
        // its neighbour: the output holds U+FFFD, then the escaped quote, then the closing quote.
        QTest::newRow("lone surrogate") << units({u'x', 0xD800, u'"'}) << QByteArray("\"x\xEF\xBF\xBD\\\"\"");
        QTest::newRow("empty") << QString() << QByteArray("\"\"");
    }
    void jsonStrings()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(jsonString(text), expected);
    }

    void jsonWriter()
    {
        QByteArray out;
        {
            output::Utf8Sink sink([&](QByteArrayView bytes) {
                out.append(bytes);
                return true;
            });
            // The calls below give no commas or colons; the writer has to place them from the
            // nesting and from whether a value came before. The empty object and the null between
            // two booleans test the places where that is easily lost.
            output::JsonWriter j(sink);
            j.beginObject();
            j.field("n", qsizetype(3));
            j.key("list");
            j.array(QList<qsizetype>{1, 2});
            j.key("means");
            j.beginArray();
            // Doubles are written with at most three decimals and no trailing zeros: 0.12345 gives
            // 0.123, 2.0 gives 2 and 0.0 gives 0.
            for (const double d : {1.5, 2.0, 0.12345, 0.0})
                j.value(d);
            j.endArray();
            j.key("empty");
            j.beginObject();
            j.endObject();
            j.field("s", QStringLiteral("t"));
            j.key("flags");
            j.beginArray();
            j.value(true);
            j.null();
            j.value(false);
            j.endArray();
            j.endObject();
        }
        QCOMPARE(out, QByteArray("{\"n\":3,\"list\":[1,2],\"means\":[1.5,2,0.123,0],\"empty\":{},\"s\":\"t\","
                                 "\"flags\":[true,null,false]}"));
    }

    void systemErrors_data()
    {
        // The expected texts depend on the machine: with the C library's Chinese catalogue
        // installed the translation must come back, without it the English message. Both outcomes
        // pass, so no skip is needed.
        const bool chinese = QFileInfo::exists(QStringLiteral("/usr/share/locale/zh_CN/LC_MESSAGES/libc.mo"));
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ENOSPC") << ENOSPC << (chinese ? QStringLiteral("设备上没有空间") : QStringLiteral("No space left on device"));
        QTest::newRow("EISDIR") << EISDIR << (chinese ? QStringLiteral("是一个目录") : QStringLiteral("Is a directory"));
        // 4242 is not an error number of the system, so the C library builds a text around the
        // number; the expected text is the same with or without the catalogue.
        QTest::newRow("no translation: the English text") << 4242 << QStringLiteral("Unknown error 4242");
    }
    void systemErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, expected);
        QCOMPARE(output::systemErrorText(error), expected);
    }

    // Texts Qt or the C library gave: English ones in Chinese where a translation has them.
    void chineseSystemError()
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/locale/zh_CN/LC_MESSAGES/libc.mo")))
            QSKIP("the C library's Chinese translations are not installed (Debian package libc-l10n)");
        // The three calls cover an English text with a translation, a text that is already Chinese
        // and one with no translation. The last two come back unchanged, so passing a text through
        // twice does no harm.
        QCOMPARE(output::chineseSystemError(QStringLiteral("Permission denied")), QStringLiteral("权限不够"));
        QCOMPARE(output::chineseSystemError(QStringLiteral("权限不够")), QStringLiteral("权限不够"));
        QCOMPARE(output::chineseSystemError(QStringLiteral("Not a message anyone translated")),
                 QStringLiteral("Not a message anyone translated"));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included after it;
// without that include its meta-object code would be missing at link time.
QH_TEST_MAIN(TestOutput)
#include "test_output.moc"
