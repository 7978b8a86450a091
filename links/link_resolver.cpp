#include "links/link_resolver.h"

#include "platform/trimmed.h"

#include <array>
#include <optional>

namespace {

// The one-entry cache of script-function lookups and the script it searches. They live for the
// whole run and are shared by every document window.
QString 上次函数名;
QString 上次前缀;
QString 页面脚本;

constexpr auto kAnyCase = Qt::CaseInsensitive;

// A script call whose page script builds script calls again could otherwise resolve for ever;
// past this depth the link is returned as it stands.
constexpr int kMaxScriptNesting = 32;

// A step that cannot be computed (a text range of negative length) ends the resolution of the
// link with an empty result; std::nullopt carries that outcome up to 解析网址.
using Result = std::optional<QString>;

Result resolveUrl(const QString& link, const QString& base, int depth);

using SchemeGroup = std::array<QLatin1StringView, 3>;

// Scheme names, always matched together with "://" and in any letter case.
constexpr SchemeGroup kFourLetter = {QLatin1StringView("http://"), QLatin1StringView("rtsp://"),
                                     QLatin1StringView("mmst://")};
constexpr SchemeGroup kThreeLetter = {QLatin1StringView("ftp://"), QLatin1StringView("mms://"),
                                      QLatin1StringView("pnm://")};

bool containsAny(const QString& text, const SchemeGroup& needles)
{
    for (const QLatin1StringView needle : needles) {
        if (text.contains(needle, kAnyCase))
            return true;
    }
    return false;
}

QString cutBeforeFirst(const QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

// A redirect parameter ends at the first "&" when the address carries a query ("=").
QString cutAtAmpersand(const QString& address)
{
    if (address.contains(u'=') && address.contains(u'&'))
        return cutBeforeFirst(address, u'&');
    return address;
}

QString cleanUp(QString address)
{
    address.remove(u'\'');
    address.remove(u'"');
    address.remove(u' ');
    address.remove(QStringLiteral(");"));
    return address;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSchemeChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Where the scheme name directly in front of the "://" at index colon begins (a letter followed
// by letters, digits, "+", "-" or "."); -1 when no such name stands there.
qsizetype schemeStart(const QString& link, qsizetype colon)
{
    qsizetype start = colon;
    while (start > 0 && isSchemeChar(link.at(start - 1)))
        --start;
    while (start < colon && !isAsciiLetter(link.at(start)))
        ++start;
    return start < colon ? start : -1;
}

// An address with at least five characters before its last "://" (at index colon).
QString addressAtLastScheme(const QString& link, qsizetype colon)
{
    const bool secondAddress = link.left(colon).contains(QLatin1StringView("://"));
    const QString inspected = secondAddress ? link.mid(colon - 5) : link;

    if (containsAny(inspected, kFourLetter)) {
        QString address = link.mid(colon - 4);
        if (secondAddress && address.startsWith(QLatin1StringView("http://"), kAnyCase))
            address = cutAtAmpersand(address);
        return address;
    }
    if (containsAny(inspected, kThreeLetter)) {
        QString address = link.mid(colon - 3);
        if (secondAddress && address.startsWith(QLatin1StringView("ftp://"), kAnyCase))
            address = cutAtAmpersand(address);
        return address;
    }
    // Any other scheme ("https", "file", ...): the address starts at the scheme name in front
    // of "://", and a redirect parameter ends at its first "&" as for http and ftp. Without a
    // scheme name there the link stays as it is.
    const qsizetype start = schemeStart(link, colon);
    if (start < 0)
        return link;
    QString address = link.mid(start);
    if (secondAddress)
        address = cutAtAmpersand(address);
    return address;
}

// The text of an address up to and including the "/" that ends its host ("scheme://host/"),
// searching from index from; empty when there is no such "/".
QString upToSlashFrom(const QString& text, qsizetype from)
{
    const qsizetype slash = text.indexOf(u'/', from);
    return slash < 0 ? QString() : text.left(slash + 1);
}

// The directory of the base: the base itself when it ends with "/", else its text up to and
// including its last "/". A base with nothing after its host ("http://example.org") has the
// site's top as its directory.
QString directoryOf(const QString& base)
{
    if (base.endsWith(u'/'))
        return base;
    const qsizetype scheme = base.indexOf(QLatin1StringView("://"));
    if (scheme >= 0 && base.indexOf(u'/', scheme + 3) < 0) {
        qsizetype hostEnd = base.size();
        for (const QChar stop : {QChar(u'?'), QChar(u'#')}) {
            const qsizetype at = base.indexOf(stop, scheme + 3);
            if (at >= 0 && at < hostEnd)
                hostEnd = at;
        }
        return base.left(hostEnd) + u'/';
    }
    return base.left(base.lastIndexOf(u'/') + 1);
}

// One level above the directory. At the top of a site (the directory is "scheme://host/")
// there is no level above, and the directory itself is the parent.
QString parentDirectoryOf(const QString& directory)
{
    if (directory.isEmpty())
        return {};
    const qsizetype scheme = directory.indexOf(QLatin1StringView("://"));
    if (scheme >= 0) {
        const QString siteTop = upToSlashFrom(directory, scheme + 3);
        if (!siteTop.isEmpty() && directory.size() <= siteTop.size())
            return directory;
    }
    const QString withoutLast = directory.chopped(1);
    return withoutLast.left(withoutLast.lastIndexOf(u'/') + 1);
}

Result findPrefix(const QString& script, const QString& functionName)
{
    const QString key = QStringLiteral("function ") + functionName + u'(';
    const qsizetype header = script.indexOf(key, 0, kAnyCase);
    if (header < 0)
        return QString();
    const qsizetype parametersEnd = script.indexOf(u')', header);
    const qsizetype parametersStart = header + key.size();
    if (parametersEnd < parametersStart)
        return std::nullopt;
    const QString firstParameter =
        cutBeforeFirst(script.mid(parametersStart, parametersEnd - parametersStart), u',');

    static const QString kOpen = QStringLiteral("window.open(");
    const qsizetype open = script.indexOf(kOpen, header, kAnyCase);
    if (open < 0 || firstParameter.isEmpty())
        return QString();
    const qsizetype lastUse = script.lastIndexOf(firstParameter, -1, kAnyCase);
    const qsizetype prefixStart = open + kOpen.size();
    if (lastUse < prefixStart)
        return std::nullopt;

    QString prefix = script.mid(prefixStart, lastUse - prefixStart);
    prefix.remove(u'"');
    prefix.remove(u'\'');
    prefix.remove(u'+');
    return platform::去空格(prefix);
}

Result resolveScript(const QString& link, const QString& directory, int depth)
{
    const QString dir =
        directory.endsWith(u'/') ? directory : directory.left(directory.lastIndexOf(u'/') + 1);

    const qsizetype open = link.indexOf(u'(');
    if (open < 0)
        return link;

    static constexpr qsizetype kAfterScheme = 11;  // length of "javascript:"
    const QString functionName =
        open > kAfterScheme ? link.mid(kAfterScheme, open - kAfterScheme) : QString();

    QString prefix;
    if (functionName.compare(QLatin1StringView("window.open"), kAnyCase) == 0) {
        // window.open itself leaves the cache alone.
    } else if (functionName.compare(上次函数名, kAnyCase) == 0) {
        prefix = 上次前缀;
    } else {
        上次函数名 = functionName;
        const Result found = findPrefix(页面脚本, functionName);
        if (!found)
            return std::nullopt;
        prefix = *found;
        上次前缀 = prefix;
    }

    const qsizetype close = link.indexOf(u')', open + 1);
    if (close < 0 || close == open + 1)
        return link;

    QString argument = cutBeforeFirst(link.mid(open + 1, close - open - 1), u',');
    argument.remove(u'"');
    argument.remove(u'\'');

    if (depth >= kMaxScriptNesting)
        return link;
    return resolveUrl(prefix + argument, dir, depth + 1);
}

Result resolveUrl(const QString& link, const QString& base, int depth)
{
    QString b = base;
    b.replace(u'\\', u'/');

    if (b.isEmpty() || b.compare(QLatin1StringView("about:blank"), kAnyCase) == 0)
        return link;

    // A data: address holds the sheet itself (and may hold other addresses): it stays as it is.
    if (link.startsWith(QLatin1StringView("data:"), kAnyCase))
        return link;

    if (link.startsWith(u'?')) {
        const qsizetype query = b.lastIndexOf(u'?');
        return (query >= 0 ? b.left(query) : b) + link;
    }

    const qsizetype lastScheme = link.lastIndexOf(QLatin1StringView("://"));
    QString result;
    if (lastScheme >= 5) {
        result = addressAtLastScheme(link, lastScheme);
    } else if (lastScheme >= 0) {
        result = link;
    } else {
        if (link.startsWith(QLatin1StringView("mailto:"), kAnyCase))
            return link;
        const QString dir = directoryOf(b);
        if (link.startsWith(QLatin1StringView("javascript:"), kAnyCase))
            return resolveScript(link, dir, depth);

        if (link.startsWith(QLatin1StringView("../"))) {
            result = parentDirectoryOf(dir) + link.mid(3);
        } else if (link.startsWith(QLatin1StringView("./"))) {
            result = dir + link.mid(2);
        } else if (link.startsWith(QLatin1StringView("//")) && dir.contains(QLatin1StringView("://"))) {
            // A network-path link ("//cdn.example.com/a.css") keeps the page's scheme.
            result = dir.left(dir.indexOf(QLatin1StringView("://")) + 1) + link;
        } else if (link.startsWith(u'/')) {
            const qsizetype scheme = dir.indexOf(QLatin1StringView("://"));
            result = upToSlashFrom(dir, scheme < 0 ? 2 : scheme + 3) + link.mid(1);
        } else {
            result = dir + link;
        }
    }
    return cleanUp(result);
}

}  // namespace

QString 解析网址(const QString& link, const QString& base)
{
    return resolveUrl(link, base, 0).value_or(QString());
}

QString 解析脚本链接(const QString& link, const QString& directory)
{
    return resolveScript(link, directory, 0).value_or(QString());
}

QString 查找函数前缀(const QString& script, const QString& functionName)
{
    return findPrefix(script, functionName).value_or(QString());
}

void 设置页面脚本(const QString& script)
{
    页面脚本 = script;
}

void 重置链接缓存()
{
    上次函数名.clear();
    上次前缀.clear();
    页面脚本.clear();
}
