/*
 * Asks for the web pages and the view width of a usage check, and closes as accepted once every
 * page typed can be tried. The text box is the one store of the page list: 页面 parses it anew on
 * each call, and 添加文件 reads the list, adds to it and writes it back. 检查 puts the pages through
 * 页面问题 and accepts when none has a problem, after which the caller reads 页面 and 宽度.
 */
#include "document/coverage_pages_dialog.h"

#include "platform/dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kPageFilter = QStringLiteral("网页文件|*.html;*.htm;*.xhtml|*.*|*.*");

QPushButton* 新按钮(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Otherwise a focused button in a QDialog takes over as the default, and Enter would press it
    // instead of 检查.
    b->setAutoDefault(false);
    return b;
}

// Why a page cannot be checked as typed; empty when it can be tried (whether an address
// answers is found out by loading it).
QString 页面问题(const QString& page)
{
    const QUrl url(page);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (!url.isValid() || url.host().isEmpty())
            return QStringLiteral("网址不完整：") + page;
        return {};
    }
    const QString path = scheme == QLatin1String("file") ? url.toLocalFile() : page;
    if (scheme.size() > 1 && scheme != QLatin1String("file"))
        return QStringLiteral("只能检查 http、https 网址或本地 HTML 文件：") + page;
    const QFileInfo info(path);
    if (!info.exists()) {
        // "www.example.com/page" is more likely an address without its scheme.
        if (scheme.isEmpty() && !path.startsWith(u'/') && path.section(u'/', 0, 0).contains(u'.'))
            return QStringLiteral("文件不存在：%1\n网址要以 http:// 或 https:// 开头。").arg(path);
        return QStringLiteral("文件不存在：") + path;
    }
    if (!info.isFile())
        return QStringLiteral("不是文件：") + path;
    // An existing relative path gets this far, since QFileInfo resolves it against the current
    // folder; it is refused because its meaning changes with that folder.
    if (info.isRelative())
        return QStringLiteral("请给出文件的完整路径：") + path;
    return {};
}

}  // namespace

QStringList 页面列表(const QString& text)
{
    QStringList pages;
    for (const QString& line : text.split(u'\n')) {
        // Trimming comes first, so a line of spaces counts as blank and an indented "#" as a
        // comment; a "#" further in, as in "a.html#top", stays.
        const QString page = line.trimmed();
        if (!page.isEmpty() && !page.startsWith(u'#'))
            pages.append(page);
    }
    return pages;
}

CoveragePagesDialog::CoveragePagesDialog(const QStringList& pages, int width, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CoveragePagesDialog"));
    setWindowTitle(QStringLiteral("检查页面使用情况"));

    auto* label = new QLabel(QStringLiteral("要检查的网页，每行一个网址或本地 HTML 文件：\n"
                                            "每个网页载入并运行脚本后，数出每条规则在其中匹配的元素。"),
                             this);
    页面框 = new QPlainTextEdit(this);
    页面框->setObjectName(QStringLiteral("页面"));
    页面框->setAccessibleName(QStringLiteral("要检查的网页"));
    页面框->setLineWrapMode(QPlainTextEdit::NoWrap);
    页面框->setTabChangesFocus(true);
    label->setBuddy(页面框);
    设置页面(pages);

    添加按钮 = 新按钮(QStringLiteral("添加本地文件..."), QStringLiteral("添加文件"), this);
    auto* widthLabel = new QLabel(QStringLiteral("页面宽度（像素）："), this);
    宽度框 = new QSpinBox(this);
    宽度框->setObjectName(QStringLiteral("宽度"));
    宽度框->setAccessibleName(QStringLiteral("页面宽度（像素）"));
    // The range goes before the value: a new QSpinBox ends at 99 and would cut 1280 down to it. A
    // width outside the range moves to its nearer end, so 100 becomes 200.
    宽度框->setRange(kLeastWidth, kMostWidth);
    宽度框->setValue(width);
    宽度框->setToolTip(QStringLiteral("网页按这个宽度排版，媒体查询看到的也是这个宽度。"));
    widthLabel->setBuddy(宽度框);

    检查按钮 = 新按钮(QStringLiteral("检查"), QStringLiteral("检查"), this);
    检查按钮->setDefault(true);
    取消按钮 = 新按钮(QStringLiteral("取消"), QStringLiteral("取消"), this);

    auto* tools = new QHBoxLayout;
    tools->addWidget(添加按钮);
    tools->addStretch();
    tools->addWidget(widthLabel);
    tools->addWidget(宽度框);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(检查按钮);
    buttons->addWidget(取消按钮);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(页面框, 1);
    layout->addLayout(tools);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(添加按钮, &QPushButton::clicked, this, &CoveragePagesDialog::添加文件);
    connect(检查按钮, &QPushButton::clicked, this, &CoveragePagesDialog::检查);
    connect(取消按钮, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList CoveragePagesDialog::页面() const
{
    return 页面列表(页面框->toPlainText());
}

int CoveragePagesDialog::宽度() const
{
    return 宽度框->value();
}

void CoveragePagesDialog::设置页面(const QStringList& pages)
{
    页面框->setPlainText(pages.join(u'\n'));
}

void CoveragePagesDialog::设置宽度(int width)
{
    宽度框->setValue(width);
}

void CoveragePagesDialog::添加文件()
{
    const QStringList files = platform::dialogs().openFiles(this, kPageFilter);
    // With no file chosen the text stays as typed; past this point it is rewritten from the parsed
    // list, without its blank and "#" lines.
    if (files.isEmpty())
        return;
    QStringList pages = 页面();
    for (const QString& file : files)
        if (!pages.contains(file))
            pages.append(file);
    设置页面(pages);
}

void CoveragePagesDialog::检查()
{
    const QStringList pages = 页面();
    if (pages.isEmpty()) {
        platform::showMessage(this, QStringLiteral("没有给出要检查的网页。"));
        return;
    }
    // Counted before the loop below, which looks up local files one by one. Exactly 10000 pages
    // still pass.
    if (pages.size() > kMostPages) {
        platform::showMessage(this, QStringLiteral("一次最多检查 %1 个网页，现在给出了 %2 个。")
                                        .arg(kMostPages).arg(pages.size()));
        return;
    }
    // The first page with a problem ends the check, so one message shows at a time and accept() is
    // reached with every page passed.
    for (const QString& page : pages) {
        if (const QString why = 页面问题(page); !why.isEmpty()) {
            platform::showMessage(this, why);
            return;
        }
    }
    accept();
}
