// The normaliser on the shapes of CSS tokens: every result read again as CSS gives the tokens of
// the text it came from, and only the layout changes (white space beside ";", "{" and "}", line
// breaks after them and after comments). The real stylesheets of the benchmark corpus, when they
// are on this machine, are checked the same way, and laid out in pieces on several threads they
// give the same text as on one.
#include "css/css_syntax.h"
#include "texttools/normaliser.h"
#include "texttools/url_extraction.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

using css::syntax::Token;
using css::syntax::TokenType;

// A token as the comparison sees it: its type and text, whether white space stands between it
// and the token before (comments are no white space), and the comments in front of it.
struct Unit {
    TokenType type;
    QString text;
    bool spaceBefore = false;
    QString comments;  // the comments between the token before and this one, as written

    bool operator==(const Unit&) const = default;
};

QList<Unit> readUnits(QStringView text)
{
    QList<Unit> units;
    css::syntax::Tokenizer tokens(text);
    qsizetype lastEnd = 0;
    bool space = false;
    QString comments;
    for (;;) {
        const Token t = tokens.next();
        if (t.begin > lastEnd)
            comments += text.sliced(lastEnd, t.begin - lastEnd);
        lastEnd = t.end;
        if (t.type == TokenType::Whitespace) {
            space = true;
            continue;
        }
        units.append(Unit{t.type, text.sliced(t.begin, t.end - t.begin).toString(), space, comments});
        if (t.type == TokenType::EndOfInput)
            return units;
        space = false;
        comments.clear();
    }
}

bool isLayout(const Unit& u)
{
    return u.type == TokenType::Semicolon || u.type == TokenType::LeftBrace || u.type == TokenType::RightBrace;
}

// Where white space between two tokens may count: not at the start or the end, not beside
// ";", "{" or "}" (unless it is all there is after a ":", as in "--x: ;"), and not between an
// at-keyword and a "(" (where a prelude begins).
bool spaceMatters(const Unit* before, const Unit& u)
{
    if (!before || u.type == TokenType::EndOfInput)
        return false;
    if (isLayout(*before) || isLayout(u))
        return before->type == TokenType::Colon;
    return !(u.type == TokenType::LeftParen && before->type == TokenType::AtKeyword);
}

// Empty when the normalised text reads as the same tokens as the original; else where not.
QString tokenDifference(const QString& original, const QString& normalised)
{
    const QList<Unit> a = readUnits(original);
    const QList<Unit> b = readUnits(normalised);
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        const Unit* before = i > 0 ? &a[i - 1] : nullptr;
        const bool sameSpace = !spaceMatters(before, a[i]) || a[i].spaceBefore == b[i].spaceBefore;
        if (a[i].type != b[i].type || a[i].text != b[i].text || a[i].comments != b[i].comments || !sameSpace) {
            return QStringLiteral("token %1: %2 became %3 (white space before: %4, %5)")
                .arg(i)
                .arg(a[i].comments + a[i].text, b[i].comments + b[i].text)
                .arg(a[i].spaceBefore)
                .arg(b[i].spaceBefore);
        }
    }
    return a.size() == b.size() ? QString() : QStringLiteral("%1 tokens became %2").arg(a.size()).arg(b.size());
}

QString corpusFolder()
{
    const QByteArray fromEnvironment = qgetenv("QH_CORPUS_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(QH_DEFAULT_CORPUS_DIR) : QString::fromLocal8Bit(fromEnvironment);
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(file.readAll());
}

const 规范化分段 kOneThread{1, 1};

}  // namespace

class TestNormaliser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenShapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The layout itself.
        QTest::newRow("worked example") << "h1 { color: red; margin : 0 }\r\n/* c */ p{x:y}"
                                        << "h1{\r\ncolor: red;\r\nmargin : 0}\r\n\r\n/* c */\r\np{\r\nx:y}\r\n\r\n";
        QTest::newRow("nested blocks") << "@media print { a { b : c ; } }"
                                       << "@media print{\r\na{\r\nb : c;\r\n}\r\n\r\n}\r\n\r\n";
        QTest::newRow("white space of every kind folds") << "a\t\f\r\n  b" << "a b";
        QTest::newRow("space at the start and the end stays") << "  x\n" << " x ";
        // A word before "(" stays apart from it: together they would be a function.
        QTest::newRow("and (") << "@media screen and (min-width: 600px){a{b:c}}"
                               << "@media screen and (min-width: 600px){\r\na{\r\nb:c}\r\n\r\n}\r\n\r\n";
        QTest::newRow("not (") << "@supports not (display: grid){}" << "@supports not (display: grid){\r\n}\r\n\r\n";
        QTest::newRow("url (") << "a{b:url (a.png)}" << "a{\r\nb:url (a.png)}\r\n\r\n";
        QTest::newRow("custom media name (") << "@custom-media --narrow (max-width: 30em);"
                                             << "@custom-media --narrow (max-width: 30em);\r\n";
        // calc() needs white space around + and -; a value with var() keeps its white space as
        // written (the engine shows it), so the space before "(" stays after any token.
        QTest::newRow("calc - (") << "a{width:calc(100% - (2 * 10px))}" << "a{\r\nwidth:calc(100% - (2 * 10px))}\r\n\r\n";
        QTest::newRow("calc + (") << "a{top:calc(100% + (var(--x)))}" << "a{\r\ntop:calc(100% + (var(--x)))}\r\n\r\n";
        QTest::newRow("calc * (") << "a{b:calc(2 * (var(--x)))}" << "a{\r\nb:calc(2 * (var(--x)))}\r\n\r\n";
        QTest::newRow("comma (") << "@media (a), (b){}" << "@media(a), (b){\r\n}\r\n\r\n";
        // Where a prelude begins the space before "(" goes, as it always did.
        QTest::newRow("@media (") << "@media (min-width: 1px){}" << "@media(min-width: 1px){\r\n}\r\n\r\n";
        QTest::newRow("( at the start") << " (x)" << "(x)";
        // A custom property whose value is white space alone keeps it (older engines drop "--x:;").
        QTest::newRow("empty custom property") << "a{--x: ;--y:\t}" << "a{\r\n--x: ;\r\n--y: }\r\n\r\n";
        QTest::newRow("empty custom property, comment") << "a{--x:/**/;}" << "a{\r\n--x:/**/;\r\n}\r\n\r\n";
        // Strings, url() and comments are copied as they stand.
        QTest::newRow("string with ; { }") << "a{content:\"a;b{c}\"}" << "a{\r\ncontent:\"a;b{c}\"}\r\n\r\n";
        QTest::newRow("string with */ and spaces") << "a{content:'*/  x\t(y'}" << "a{\r\ncontent:'*/  x\t(y'}\r\n\r\n";
        QTest::newRow("string continued on the next line") << "a{content:\"x\\\ny\"}" << "a{\r\ncontent:\"x\\\ny\"}\r\n\r\n";
        QTest::newRow("data url") << "i{src:url(data:image/png;base64,AA==)}"
                                  << "i{\r\nsrc:url(data:image/png;base64,AA==)}\r\n\r\n";
        QTest::newRow("url token with white space") << "a{b:url(\n a.png \n)}" << "a{\r\nb:url(\n a.png \n)}\r\n\r\n";
        QTest::newRow("url() with a string") << "a{b:url(  \"x;y{}\"\n)}" << "a{\r\nb:url(  \"x;y{}\"\n)}\r\n\r\n";
        QTest::newRow("comment with layout characters") << "/* a; b { c } */a{}"
                                                        << "/* a; b { c } */\r\na{\r\n}\r\n\r\n";
        QTest::newRow("comment on several lines") << "/*!\n * x\n *   y\n */\na{}" << "/*!\n * x\n *   y\n */\r\na{\r\n}\r\n\r\n";
        QTest::newRow("two comments") << "a /*x*/ /*y*/ b" << "a /*x*/\r\n/*y*/\r\nb";
        QTest::newRow("comment that begins with */") << "/*/ x */a" << "/*/ x */\r\na";
        QTest::newRow("comment glued between two tokens") << "a/**/.b{}" << "a/**/.b{\r\n}\r\n\r\n";
        QTest::newRow("comment before ;") << "a{b:c/*x*/;}" << "a{\r\nb:c/*x*/\r\n;\r\n}\r\n\r\n";
        QTest::newRow("long run of comments") << "a " + QStringLiteral("/*x*/ ").repeated(70) + "("
                                              << "a " + QStringLiteral("/*x*/\r\n").repeated(70) + "(";
        QTest::newRow("long run of comments after a bad string")
            << "a{b:\"x\n" + QStringLiteral("/**/ ").repeated(70) + ";}"
            << "a{\r\nb:\"x\n" + QStringLiteral("/**/\r\n").repeated(70) + ";\r\n}\r\n\r\n";
        QTest::newRow("comment left open") << "a{}/* x\n y" << "a{\r\n}\r\n\r\n/* x\n y";
        QTest::newRow("*/ outside a comment") << "a{b:c*/d}" << "a{\r\nb:c*/d}\r\n\r\n";
        // Tokens that the next character could still change.
        QTest::newRow("bad string keeps its line break") << "a{content:\"abc\n  ;b:c}"
                                                         << "a{\r\ncontent:\"abc\n  ;\r\nb:c}\r\n\r\n";
        QTest::newRow("lone backslash keeps its line break") << "a\\\n{}" << "a\\\n{\r\n}\r\n\r\n";
        QTest::newRow("escaped ;") << "a\\;b{}" << "a\\;b{\r\n}\r\n\r\n";
        QTest::newRow("escape ended by a space") << "\\31  a{}" << "\\31  a{\r\n}\r\n\r\n";
        QTest::newRow("NUL is a name character") << QString::fromUtf16(u"a\0b c", 5) << QString::fromUtf16(u"a\0b c", 5);
        QTest::newRow("unclosed string at the end") << "a{b:\"x; y" << "a{\r\nb:\"x; y";
        QTest::newRow("CDO and CDC") << "<!-- a{} -->" << "<!-- a{\r\n}\r\n\r\n-->";
        QTest::newRow("punctuation") << "} ; { */ ( ;; }}{{ /**/ x" << "}\r\n\r\n;\r\n{\r\n*/ (;\r\n;\r\n}\r\n\r\n}\r\n\r\n{\r\n{\r\n/**/\r\nx";
        QTest::newRow("empty") << QString() << QString();
    }
    void tokenShapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString normalised = 规范化文本(text);
        QCOMPARE(normalised, expected);
        QCOMPARE(tokenDifference(text, normalised), QString());
        QCOMPARE(规范化文本(normalised), normalised);  // a second click changes nothing
    }

    // Pieces whose guessed cut falls inside a comment, a string, a url() or an escape are laid
    // out again from where the piece before really stopped.
    void piecesGiveTheSameText_data()
    {
        QTest::addColumn<QString>("text");
        QString rules;
        for (int i = 0; i < 300; ++i)
            rules += QStringLiteral("a%1 { b : c ; d : url( \"x}\" ) }\n").arg(i);
        QTest::newRow("rules") << rules;
        QString tricky;
        for (int i = 0; i < 300; ++i)
            tricky += QStringLiteral("/* } */ x\\}y { c: \"}\" } @media screen and (a) { e { f: calc(1px - (2px)) } } u{v:url(a})}\n");
        QTest::newRow("} in comments, strings, escapes and url()") << tricky;
        QString openComment = QStringLiteral("a{}/*");
        for (int i = 0; i < 2000; ++i)
            openComment += QStringLiteral("} ");
        QTest::newRow("a comment open to the end") << openComment;
        QTest::newRow("one line") << QStringLiteral("a{b:c}").repeated(3000);
        QTest::newRow("comments and white space between two tokens")
            << QStringLiteral("a") + QStringLiteral("/* x */ \n").repeated(5000) + QStringLiteral("b{c:d}");
    }
    void piecesGiveTheSameText()
    {
        QFETCH(QString, text);
        const QString one = 规范化文本(text, kOneThread);
        for (const int threads : {2, 3, 8}) {
            const QString pieces = 规范化文本(text, 规范化分段{threads, 64});
            QVERIFY2(pieces == one, qPrintable(QStringLiteral("%1 threads").arg(threads)));
        }
        QCOMPARE(tokenDifference(text, one), QString());
        QString streamed;
        规范化文本到(text, [&](QStringView part) { streamed += part; }, 规范化分段{4, 64});
        QCOMPARE(streamed, one);
    }

    // url() listing goes through the normaliser: what stands inside url() is listed whole.
    void urlsAreListedWhole()
    {
        QCOMPARE(提取网址结果(QStringLiteral("i{src:url(data:image/png;base64,AA==)}\n"
                                             "j{b:url(\n  'x;y.png'\n)}")),
                 QStringLiteral("data:image/png;base64,AA==\r\n'x;y.png'\r\n"));
    }

    // References read in the pieces the text is laid out in are those of the whole text, also
    // where a "url(" in one piece finds its ")" only in a later one.
    void urlsInPieces()
    {
        QString text;
        for (int i = 0; i < 200; ++i) {
            text += QStringLiteral("a%1{b:url( x%1.png )} /* url( open } */ c{d:\"url(\"}\n").arg(i);
            if (i % 7 == 0)
                text += QStringLiteral("e{f:g} ").repeated(30) + QStringLiteral("/* ) */ h{i:url(j)}\n");
        }
        QStringList whole;
        提取网址到数组(规范化文本(text, kOneThread), whole);
        whole.removeFirst();
        QVERIFY(whole.size() > 200);
        QVERIFY(whole.join(u' ').contains(QStringLiteral("f:g}")));  // one that runs over many rules
        for (const int threads : {2, 5, 16})
            QCOMPARE(提取网址列表(text, 规范化分段{threads, 64}), whole);
    }

    void corpus_data()
    {
        QTest::addColumn<QString>("path");
        const QDir folder(corpusFolder());
        const QStringList files = folder.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no corpus in %1 (bench/fetch-corpus fetches it)").arg(folder.path())));
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << folder.filePath(file);
    }
    void corpus()
    {
        QFETCH(QString, path);
        const QString text = readText(path);
        QVERIFY(!text.isEmpty());
        const QString normalised = 规范化文本(text);
        QCOMPARE(tokenDifference(text, normalised), QString());
        QVERIFY(规范化文本(normalised) == normalised);
        QVERIFY(规范化文本(text, kOneThread) == normalised);
        QVERIFY(规范化文本(text, 规范化分段{7, 4096}) == normalised);
    }
};

QH_TEST_MAIN(TestNormaliser)
#include "test_normaliser.moc"
