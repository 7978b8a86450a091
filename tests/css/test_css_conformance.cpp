// Conformance of the CSS engine's syntax layer with the css-parsing-tests vectors (read from
// the shared folder at run time): our parse is rendered in the vectors' JSON form and compared.
//
// Deliberate deviation: stylesheet bytes that are not valid UTF-8 and name no encoding (no
// byte-order mark, protocol charset, @charset or referring page) are read as GB18030, the
// code page of the Chinese-language systems this tool is made for, where CSS Syntax reads
// them as UTF-8 with replacement characters. kGb18030Vectors lists the vectors this changes
// (stylesheet_bytes.json 3: untagged UTF-16 "@\0\xE9\0"; 6: "@\xE9"; 12 to 15: an @charset
// that does not match the exact byte pattern, before "@\xE9"; 16: an @charset in UTF-16);
// for them the test checks that GB18030 was chosen and that the parse of the same bytes read
// as UTF-8 still gives the expected rules.
#include "css/css_engine.h"
#include "css/css_syntax.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTest>

#include <cmath>

using namespace css::syntax;

namespace {

// stylesheet_bytes.json vectors (pair index) whose bytes take the GB18030 fallback.
const QList<int> kGb18030Vectors = {3, 6, 12, 13, 14, 15, 16};

// Each name is used twice, as the end of the path in loadVectors() and as the key by which
// render() picks the entry point. A name added here needs a branch there, or its vectors are
// compared with a null value.
const QStringList kFiles = {
    QStringLiteral("stylesheet.json"),         QStringLiteral("rule_list.json"),
    QStringLiteral("one_rule.json"),           QStringLiteral("declaration_list.json"),
    QStringLiteral("one_declaration.json"),    QStringLiteral("component_value_list.json"),
    QStringLiteral("one_component_value.json"), QStringLiteral("stylesheet_bytes.json"),
};

// Every test row asks for its file again, so the parsed array is kept after the first read. A file
// that cannot be opened gives an empty array and is not cached, so the next call tries again.
QJsonArray loadVectors(const QString& file)
{
    static QMap<QString, QJsonArray> cache;
    if (!cache.contains(file)) {
        QFile f(QStringLiteral(QH_SOURCE_DIR "/tests/css/data/css-parsing-tests/") + file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Text that is not valid JSON gives a null document, whose array is empty, so
        // vectors_data() treats a damaged file like one that is not there.
        cache.insert(file, QJsonDocument::fromJson(f.readAll()).array());
    }
    return cache.value(file);
}

// A float as the vectors write it: shortest round trip, ".0" on whole numbers, and an
// exponent only below 1e-4 or from 1e16 on.
QString floatText(double v)
{
    const double a = std::fabs(v);
    // Zero is tested by itself because it lies below 1e-4 and would otherwise be written with an
    // exponent. The absolute value makes the limits hold for negative numbers too.
    if (a == 0 || (a >= 1e-4 && a < 1e16)) {
        // Whole numbers come out without a point, so 12 becomes "12" here and "12.0" after the
        // next step.
        QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
        if (!s.contains(u'.'))
            s += QStringLiteral(".0");
        return s;
    }
    // Qt writes a sign and padding zeros in the exponent that the vectors do not have. The steps
    // below turn "1e-05" into "1e-5" and "1e+20" into "1e20".
    QString s = QString::number(v, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = s.indexOf(u'e');
    QString exponent = s.mid(e + 1);
    const bool negative = exponent.startsWith(u'-');
    if (exponent.startsWith(u'+') || negative)
        exponent.remove(0, 1);
    // The size test keeps one digit, so an exponent made only of zeros does not become empty.
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return s.left(e) + u'e' + (negative ? QStringLiteral("-") : QString()) + exponent;
}

// Turns tokens and parsed items into the JSON of the vectors. It holds only a view, so the source
// text must outlive it, and the offsets in tokens and items must count from the start of that same
// text. It keeps no reading position: that lives in the Tokenizer which the caller passes in.
class Renderer {
public:
    explicit Renderer(QStringView source) : m_source(source) {}

    // Renders one whole component value, not just one token. For a function or an opening bracket
    // it goes on reading from the same tokenizer through appendUntil(), which calls back here for
    // each value inside, so the recursion is as deep as the nesting. On return the tokenizer
    // stands after the closing bracket, or at the end of the input if there was none.
    QJsonValue token(Tokenizer& tokens, const Token& t) const
    {
        const auto str = [&](const char* kind) {
            return QJsonArray{QString::fromLatin1(kind), tokenValue(m_source, t)};
        };
        const auto numeric = [&](const char* kind) {
            QString repr;
            const double value = numericValue(m_source, t);
            // For numeric tokens the flag means integer. Integers are copied as they stand in the
            // source, so "+012" keeps its plus sign and its zero.
            if (t.flag) {
                // The copied text stops before the unit or the percent sign: "50%" gives "50" and
                // "12px" gives "12".
                const qsizetype end = t.type == TokenType::Dimension ? t.unitBegin
                    : t.type == TokenType::Percentage                ? t.end - 1
                                                                     : t.end;
                repr = m_source.sliced(t.begin, end - t.begin).toString();
            } else {
                // Other numbers are written anew from their value, which has lost a leading plus
                // sign, so the source is asked for it: "+1.50" becomes "+1.5". A minus sign comes
                // with the value itself.
                repr = (m_source[t.begin] == u'+' ? QStringLiteral("+") : QString()) + floatText(value);
            }
            QJsonArray a{QString::fromLatin1(kind), repr, value,
                         t.flag ? QStringLiteral("integer") : QStringLiteral("number")};
            if (t.type == TokenType::Dimension)
                a.append(dimensionUnit(m_source, t));
            return a;
        };
        switch (t.type) {
        case TokenType::Whitespace: return QStringLiteral(" ");
        case TokenType::Ident: return str("ident");
        case TokenType::AtKeyword: return str("at-keyword");
        // For a hash the same flag tells whether it could serve as an ID selector, not whether it
        // is an integer.
        case TokenType::Hash:
            return QJsonArray{QStringLiteral("hash"), tokenValue(m_source, t),
                              t.flag ? QStringLiteral("id") : QStringLiteral("unrestricted")};
        case TokenType::String: return str("string");
        case TokenType::BadString: return QJsonArray{QStringLiteral("error"), QStringLiteral("bad-string")};
        case TokenType::Url: return str("url");
        case TokenType::BadUrl: return QJsonArray{QStringLiteral("error"), QStringLiteral("bad-url")};
        case TokenType::Delim: return m_source.sliced(t.begin, 1).toString();
        case TokenType::Number: return numeric("number");
        case TokenType::Percentage: return numeric("percentage");
        case TokenType::Dimension: return numeric("dimension");
        case TokenType::IncludeMatch: return QStringLiteral("~=");
        case TokenType::DashMatch: return QStringLiteral("|=");
        case TokenType::PrefixMatch: return QStringLiteral("^=");
        case TokenType::SuffixMatch: return QStringLiteral("$=");
        case TokenType::SubstringMatch: return QStringLiteral("*=");
        case TokenType::CDO: return QStringLiteral("<!--");
        case TokenType::CDC: return QStringLiteral("-->");
        case TokenType::Colon: return QStringLiteral(":");
        case TokenType::Semicolon: return QStringLiteral(";");
        case TokenType::Comma: return QStringLiteral(",");
        // A closing bracket gets here only when it does not match the innermost open one, because
        // appendUntil() consumes the matching one itself. In "[)]" the round bracket becomes an
        // error value inside the square block.
        case TokenType::RightParen: return QJsonArray{QStringLiteral("error"), QStringLiteral(")")};
        case TokenType::RightBracket: return QJsonArray{QStringLiteral("error"), QStringLiteral("]")};
        case TokenType::RightBrace: return QJsonArray{QStringLiteral("error"), QStringLiteral("}")};
        // The function token already includes its opening bracket, so the next token read is the
        // first one of the arguments.
        case TokenType::Function: {
            QJsonArray a{QStringLiteral("function"), tokenValue(m_source, t)};
            appendUntil(tokens, TokenType::RightParen, a);
            return a;
        }
        case TokenType::LeftParen:
        case TokenType::LeftBracket:
        case TokenType::LeftBrace: {
            QJsonArray a{t.type == TokenType::LeftParen     ? QStringLiteral("()")
                         : t.type == TokenType::LeftBracket ? QStringLiteral("[]")
                                                            : QStringLiteral("{}")};
            appendUntil(tokens, closerOf(t.type), a);
            return a;
        }
        // Not reached from the callers here: appendUntil() returns on the end of input, and the
        // single-value branch of render() tests for it first.
        case TokenType::EndOfInput: break;
        }
        return QJsonValue();
    }

    // Component values up to `closer` (consumed) or the end; EndOfInput as closer reads all.
    void appendUntil(Tokenizer& tokens, TokenType closer, QJsonArray& out) const
    {
        bool lastWasSpace = false;
        for (;;) {
            const Token t = tokens.next();
            // The end of input closes an open block without an error, as CSS Syntax does, so "(a"
            // renders the same as "(a)".
            if (t.type == TokenType::EndOfInput || t.type == closer)
                return;
            // Runs of white space (split by comments) are one white-space value.
            if (t.type == TokenType::Whitespace && lastWasSpace)
                continue;
            lastWasSpace = t.type == TokenType::Whitespace;
            out.append(token(tokens, t));
        }
    }

    // Reads only the given part of the source with a tokenizer of its own. Its offsets still count
    // from the start of the whole text, which tokenValue() and the slices in token() rely on.
    QJsonArray values(Range r) const
    {
        Tokenizer tokens(m_source, r.begin, r.end);
        QJsonArray out;
        appendUntil(tokens, TokenType::EndOfInput, out);
        return out;
    }

    QJsonValue item(const Item& item) const
    {
        switch (item.kind) {
        // A null in last place marks a rule that ended without a block, while an empty array marks
        // an empty block: "@a;" gives null and "@a{}" gives [].
        case ItemKind::AtRule: {
            const AtRule& r = item.atRule;
            return QJsonArray{QStringLiteral("at-rule"), tokenValue(m_source, r.name), values(r.prelude),
                              r.hasBlock ? QJsonValue(values(r.block)) : QJsonValue()};
        }
        // The block is rendered as plain component values, as the vectors have it, so its
        // declarations are not parsed here.
        case ItemKind::QualifiedRule:
            return QJsonArray{QStringLiteral("qualified rule"), values(item.qualifiedRule.prelude),
                              values(item.qualifiedRule.block)};
        // The value is taken without its "!important", which is reported by the boolean instead:
        // "a:b !important" gives the value "b" and true.
        case ItemKind::Declaration: {
            const Declaration& d = item.declaration;
            return QJsonArray{QStringLiteral("declaration"), tokenValue(m_source, d.name),
                              values(d.valueWithoutImportant), d.important};
        }
        // Takes the parser's error items. The loops and tests in the callers stop at None, so that
        // kind does not come here.
        default:
            return QJsonArray{QStringLiteral("error"), QStringLiteral("invalid")};
        }
    }

private:
    QStringView m_source;
};

// The kind is tested first because the name is meaningful only for an at-rule.
bool isCharset(QStringView source, const Item& item)
{
    return item.kind == ItemKind::AtRule && nameEquals(source, item.atRule.name, QLatin1StringView("charset"));
}

// Pulls items from the parser until it reports None. An error item does not end the loop but
// becomes an entry of its own, so the rules after it still appear in order. The three list files
// and the decoded bytes all go through here and differ only in the mode.
QJsonArray ruleList(QStringView source, ListMode mode)
{
    const Renderer render(source);
    ListParser parser(source, Range{0, source.size()}, mode);
    QJsonArray out;
    bool first = true;
    for (Item item = parser.next(); item.kind != ItemKind::None; item = parser.next()) {
        // A stylesheet's leading @charset was for the decoder; anywhere else it is invalid.
        if (isCharset(source, item)) {
            // In '@charset "x"; @charset "y"; a{}' read as a stylesheet, the first rule leaves no
            // entry, the second gives an error and the third is rendered.
            if (!(first && mode == ListMode::Stylesheet))
                out.append(QJsonArray{QStringLiteral("error"), QStringLiteral("invalid")});
        } else {
            out.append(render.item(item));
        }
        // Cleared after every item, dropped ones included, so an @charset that follows any other
        // item counts as invalid.
        first = false;
    }
    return out;
}

// Consumes what it looks at, including the first token that is not white space, so a caller must
// not go on parsing with the same tokenizer afterwards.
bool onlyWhitespaceFrom(Tokenizer& tokens)
{
    for (;;) {
        const Token t = tokens.next();
        if (t.type == TokenType::EndOfInput)
            return true;
        if (t.type != TokenType::Whitespace)
            return false;
    }
}

QJsonValue errorValue(const char* kind)
{
    return QJsonArray{QStringLiteral("error"), QString::fromLatin1(kind)};
}

// Chooses the parser entry point by the name of the vector file. The encoding is reported only for
// stylesheet_bytes.json; for other files the caller's string is left as it was.
QJsonValue render(const QString& file, const QJsonValue& input, QString* encodingUsed = nullptr,
                  bool utf8Fallback = false)
{
    if (file == u"stylesheet_bytes.json") {
        const QJsonObject o = input.toObject();
        // The JSON string holds one character per byte, U+0000 to U+00FF, and Latin-1 turns each
        // back into that byte: U+00E9 becomes 0xE9. Converting to UTF-8 would make two bytes of
        // it.
        const QByteArray bytes = o.value(u"css_bytes").toString().toLatin1();
        // A label that is absent or null in the vector is passed on as an empty array.
        const auto label = [&](const char* key) {
            const QJsonValue v = o.value(QLatin1StringView(key));
            return v.isString() ? v.toString().toLatin1() : QByteArray();
        };
        css::DecodedText decoded = css::decodeStyleSheet(bytes, label("protocol_encoding"),
                                                         label("environment_encoding"));
        // Replaces the decoder's result completely, so that the parse can be compared apart from
        // the choice of encoding.
        if (utf8Fallback)
            decoded = css::DecodedText{QString::fromUtf8(bytes), "UTF-8"};
        // Lower case matches the spelling in the vectors, such as "utf-8".
        if (encodingUsed)
            *encodingUsed = QString::fromLatin1(decoded.encoding).toLower();
        return QJsonArray{ruleList(decoded.text, ListMode::Stylesheet), QString::fromLatin1(decoded.encoding).toLower()};
    }
    // This string owns the characters for the rest of the function; the view, the parsers and the
    // renderers below only point into it. The JSON they return holds strings of its own.
    const QString text = input.toString();
    const QStringView source(text);
    const Range all{0, source.size()};
    if (file == u"stylesheet.json")
        return ruleList(source, ListMode::Stylesheet);
    if (file == u"rule_list.json")
        return ruleList(source, ListMode::RuleList);
    if (file == u"declaration_list.json")
        return ruleList(source, ListMode::DeclarationList);
    if (file == u"component_value_list.json")
        return Renderer(source).values(all);
    if (file == u"one_rule.json") {
        // Asks the list parser for one item and then for another. The first must be neither
        // missing nor an error, and the second must be missing, so "a{} b{}" gives "extra-input".
        // An error as second item counts as extra input too.
        ListParser parser(source, all, ListMode::RuleList);
        const Item item = parser.next();
        if (item.kind == ItemKind::None)
            return errorValue("empty");
        if (item.kind == ItemKind::Error)
            return errorValue("invalid");
        if (parser.next().kind != ItemKind::None)
            return errorValue("extra-input");
        return Renderer(source).item(item);
    }
    if (file == u"one_declaration.json") {
        // This tokenizer serves only to tell empty input from invalid input; parseOneDeclaration()
        // starts again from the beginning of the text.
        Tokenizer tokens(source);
        if (onlyWhitespaceFrom(tokens))
            return errorValue("empty");
        Declaration d;
        if (!parseOneDeclaration(source, all, &d))
            return errorValue("invalid");
        // Wrapped in an item so that the same rendering code serves single declarations and lists.
        Item item;
        item.kind = ItemKind::Declaration;
        item.declaration = d;
        return Renderer(source).item(item);
    }
    if (file == u"one_component_value.json") {
        Tokenizer tokens(source);
        Token t = tokens.next();
        while (t.type == TokenType::Whitespace)
            t = tokens.next();
        if (t.type == TokenType::EndOfInput)
            return errorValue("empty");
        // Because token() reads a block to its closing bracket, the tokenizer now stands after the
        // whole value. For "(a b) c" the check below then meets the "c", while white space alone
        // would pass.
        const QJsonValue value = Renderer(source).token(tokens, t);
        if (!onlyWhitespaceFrom(tokens))
            return errorValue("extra-input");
        return value;
    }
    return QJsonValue();
}

// A JSON document can hold only an array or an object at the top, so the value is put in an array.
// Failure messages therefore show one more pair of square brackets than the vector has.
QByteArray compact(const QJsonValue& v)
{
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
}

}  // namespace

// Makes one test row for each pair of input and expected result, so that a failure names its
// vector by file and number and the other rows still run.
class TestCssConformance : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before vectors() because of the "_data" ending. Each file is a flat array
    // with inputs at even places and results at odd ones: six elements give rows 0, 1 and 2. The
    // loop condition leaves out a last input that has no result.
    void vectors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("index");
        for (const QString& file : kFiles) {
            const QJsonArray vectors = loadVectors(file);
            if (vectors.isEmpty())  // a row that fails, rather than an abort in QFETCH
                QTest::addRow("%s:missing", qPrintable(file)) << file << -1;
            for (int i = 0; i + 1 < vectors.size(); i += 2)
                QTest::addRow("%s:%d", qPrintable(file), i / 2) << file << i / 2;
        }
    }

    void vectors()
    {
        QFETCH(QString, file);
        QFETCH(int, index);
        // Must come before the index is used, since -1 marks a file whose vectors could not be
        // loaded.
        QVERIFY2(index >= 0, qPrintable(QStringLiteral("missing vectors: ") + file));
        const QJsonArray vectors = loadVectors(file);
        // Undoes the halving in vectors_data(): row 3 reads elements 6 and 7.
        const QJsonValue input = vectors.at(2 * index);
        const QJsonValue expected = vectors.at(2 * index + 1);
        QString encoding;
        const QJsonValue actual = render(file, input, &encoding);
        // The list holds row numbers, not places in the array, so it must be adjusted if vectors
        // are added or moved in that file.
        if (file == u"stylesheet_bytes.json" && kGb18030Vectors.contains(index)) {
            // The deliberate deviation: GB18030 instead of UTF-8 ...
            QCOMPARE(encoding, QStringLiteral("gb18030"));
            // Makes sure that the vector really expects UTF-8, so a listed row that does not
            // belong to the deviation fails.
            QCOMPARE(expected.toArray().at(1).toString(), QStringLiteral("utf-8"));
            // ... while the same bytes read as UTF-8 parse as expected.
            const QJsonValue asUtf8 = render(file, input, nullptr, true);
            // The comparison covers the rules and the encoding name together, and both values are
            // printed in compact form when they differ.
            QVERIFY2(asUtf8 == expected, (compact(asUtf8) + "\n   expected " + compact(expected)).constData());
            return;
        }
        QVERIFY2(actual == expected, (compact(actual) + "\n   expected " + compact(expected)).constData());
    }
};

// Runs the tests with a core application only, so no display or GUI platform plugin is needed.
QTEST_GUILESS_MAIN(TestCssConformance)
#include "test_css_conformance.moc"
