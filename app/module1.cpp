#include "app/module1.h"

#include "data/program_identity.h"
#include "platform/application.h"
#include "widgets/desktop.h"
#include "platform/trimmed.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

QString 程序文件夹;

namespace {

bool somethingExistsAt(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// A string value of a desktop entry: backslash, line breaks and tabs escaped.
QString entryString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

// The program as one argument of an Exec key: always in double quotes, with '"', '`', '$'
// and '\' escaped inside the quotes and '%' doubled, then escaped once more as a string value.
QString execArgument(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return entryString(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

}  // namespace

QString 取纯文件名(const QString& 路径, QString& 文件类型)
{
    QString s = platform::去空格(路径);
    s.replace(u'\\', u'/');
    if (const qsizetype slash = s.lastIndexOf(u'/'); slash >= 0)
        s = s.mid(slash + 1);
    const qsizetype dot = s.lastIndexOf(u'.');
    if (dot < 0 || s.size() - dot - 1 > 5) {
        文件类型.clear();
        return s;
    }
    文件类型 = s.mid(dot + 1);
    return platform::去空格(s.left(dot));
}

void 取系统文件夹()
{
    程序文件夹 = platform::userApplicationsFolder();
}

QString 清理文件名(const QString& name)
{
    QString s = name;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    s.removeIf([](QChar c) { return forbidden.contains(c); });
    s.remove(QStringLiteral("\r\n"));
    s.removeIf([](QChar c) { return c == u'\n' || c == u'\r' || c == u'\0'; });
    while (s.startsWith(u'.'))
        s.remove(0, 1);
    while (s.endsWith(u'.'))
        s.chop(1);
    // A file name holds at most 255 bytes here; keep the first 250 bytes of UTF-8 without
    // cutting a character in two.
    QByteArray bytes = s.toUtf8();
    if (bytes.size() > 250) {
        qsizetype cut = 250;
        while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
        s = QString::fromUtf8(bytes);
    }
    return platform::去空格(s);
}

QString 创建多级文件夹(const QString& path)
{
    const QStringList parts = path.split(u'/');
    // The first part is the root ("" for an absolute path); a relative first level is made
    // like the others but not cleaned.
    QString running = parts.constFirst();
    if (!running.isEmpty() && !somethingExistsAt(running))
        QDir().mkdir(running);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // A level that exists as written is kept: a folder such as ".local" must not lose its dot.
        const QString asWritten = running + u'/' + parts.at(i);
        if (!parts.at(i).isEmpty() && somethingExistsAt(asWritten)) {
            running = asWritten;
            continue;
        }
        running += u'/' + 清理文件名(parts.at(i));
        if (!somethingExistsAt(running))
            QDir().mkdir(running);
    }
    return somethingExistsAt(running) ? running : QString();
}

QString 快捷方式内容(const QString& title, const QString& description, const QString& target,
                      const QString& folder)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=%2\n"
                          "Exec=%3\n"
                          "Path=%4\n"
                          "Terminal=false\n")
        .arg(entryString(title), entryString(description), execArgument(target), entryString(folder));
}

void 创建快捷方式(const QString& title, const QString& description, const QString& target, QString& folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString entryPath = folder + title + QStringLiteral(".desktop");
    if (QFileInfo::exists(entryPath))
        QFile::remove(entryPath);
    QSaveFile file(entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(快捷方式内容(title, description, target, folder).toUtf8());
    file.commit();
}

QString 已安装的桌面项(const QString& 程序路径)
{
    if (程序路径.isEmpty())
        return {};
    const QFileInfo program(程序路径);
    const QDir prefix(program.absolutePath() + QStringLiteral("/.."));
    const QString entry =
        QDir::cleanPath(prefix.filePath(QStringLiteral("share/applications/") + 桌面标识() + QStringLiteral(".desktop")));
    return QFileInfo(entry).isFile() ? entry : QString();
}

void 写开始菜单项()
{
    if (!已安装的桌面项(platform::runningProgramPath()).isEmpty())
        return;
    取系统文件夹();
    // Without an applications folder there is nowhere to put the entry: "/" would aim at the
    // root of the file system.
    if (程序文件夹.isEmpty())
        return;
    if (!程序文件夹.endsWith(u'/'))
        程序文件夹 += u'/';
    // The applications folder is the system's own path: it is made as it stands (a fresh home
    // may not have ~/.local/share/applications yet), so that only the levels below it are cleaned.
    QDir().mkpath(程序文件夹);
    QString 快捷方式文件夹 = 创建多级文件夹(程序文件夹 + QStringLiteral("青禾软件/"));
    if (快捷方式文件夹.isEmpty())
        return;
    创建快捷方式(platform::应用程序标题, QStringLiteral("分析CSS文件的最佳工具！"), platform::runningProgramPath(),
                 快捷方式文件夹);
}
