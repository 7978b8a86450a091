// The check of the pages that use a document's rules, through the document window, against a
// loopback site: the pages dialog, the progress line and its 取消, the rule list's column
// "页面匹配" with the unused rules greyed and the filter of unused rules, the pages of a rule
// under its declarations, the 统计 tab's section, "删除未使用的规则" as one edit (undone, redone,
// saved byte for byte), the figures following edits, and pages that cannot be checked.
#include "app/mdi_form1.h"
#include "document/coverage_controller.h"
#include "document/coverage_pages_dialog.h"
#include "document/form_sin_file.h"
#include "document/page_progress.h"
#include "document/rule_edit_dialog.h"
#include "document/rule_list_model.h"
#include "document/statistics_tab.h"
#include "platform/data_folder.h"
#include "platform/program_values.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace {

// A sheet whose rules the two pages below use in every way that matters: a class a script adds
// after the load, a descendant selector whose parts exist but not nested, :not(), :hover,
// ::before, a selector list half used, @media print, a rule only the second page uses, an
// @media that only unused rules fill, a rule used only under a media query the width does not
// match, and a selector the engine cannot parse.
const QByteArray kSheet =
    "/* 页面 */\n"
    ".late { color: red }\n"
    ".a .b { color: blue }\n"
    "p:not(.x) { margin: 0 }\n"
    ".btn:hover { color: green }\n"
    ".box::before { content: \"x\" }\n"
    ".used, .never { padding: 1px }\n"
    "@media print {\n"
    "  .print { display: none }\n"
    "}\n"
    ".second { top: 0 }\n"
    ".gone { left: 0 } /* keep me */\n"
    "@media (min-width: 1px) {\n"
    "  .gone2 { right: 0 }\n"
    "}\n"
    "@media (min-width: 5000px) {\n"
    "  .wide { bottom: 0 }\n"
    "}\n"
    ".x:unknown-thing { bottom: 1px }\n";

// What "删除未使用的规则" leaves of it.
const QByteArray kSheetAfter =
    "/* 页面 */\n"
    ".late { color: red }\n"
    "p:not(.x) { margin: 0 }\n"
    ".btn:hover { color: green }\n"
    ".box::before { content: \"x\" }\n"
    ".used { padding: 1px }\n"
    "@media print {\n"
    "  .print { display: none }\n"
    "}\n"
    ".second { top: 0 }\n"
    "/* keep me */\n"
    "@media (min-width: 5000px) {\n"
    "  .wide { bottom: 0 }\n"
    "}\n"
    ".x:unknown-thing { bottom: 1px }\n";

const QByteArray kPageOne =
    "<!doctype html><html><head><link rel=\"stylesheet\" href=\"site.css\"></head><body>"
    "<div class=\"a\"></div><div class=\"b\"></div><p>p</p><button class=\"btn\">b</button>"
    "<div class=\"box\"></div><div class=\"used\"></div><div class=\"print\"></div><div class=\"wide\"></div>"
    "<script>window.addEventListener('load', () => setTimeout(() => {"
    " const d = document.createElement('div'); d.className = 'late'; document.body.appendChild(d); }, 100));"
    "</script></body></html>";
const QByteArray kPageTwo = "<!doctype html><html><body><div class=\"second\"></div><p>q</p></body></html>";

// The row of the rule list whose selector is text; -1 for none.
int 行(const FormSinFile& w, const QString& selector)
{
    const QAbstractItemModel* m = w.ListView1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == selector)
            return r;
    return -1;
}

QStringList 行文本(const FormSinFile& w)
{
    QStringList rows;
    const QAbstractItemModel* m = w.ListView1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 0).data().toString();
    return rows;
}

// The cell of "页面匹配" and whether the row is greyed, for the rule with that selector.
QString 匹配(const FormSinFile& w, const QString& selector)
{
    const int r = 行(w, selector);
    return r < 0 ? QStringLiteral("(无)") : w.ListView1->model()->index(r, w.页面匹配列()).data().toString();
}

bool 灰(const FormSinFile& w, const QString& selector)
{
    const int r = 行(w, selector);
    return r >= 0 && w.ListView1->model()->index(r, 0).data(Qt::ForegroundRole).isValid();
}

void 选中(FormSinFile& w, const QString& selector)
{
    w.ListView1->setCurrentIndex(w.ListView1->model()->index(行(w, selector), 0));
    w.显示选中规则();
}

// The rows of the page list under the declarations, as "text=count", children indented.
QStringList 页面行(const FormSinFile& w)
{
    QStringList rows;
    for (int i = 0; i < w.页面匹配表->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.页面匹配表->topLevelItem(i);
        rows << item->text(0) + u'=' + item->text(1);
        for (int c = 0; c < item->childCount(); ++c)
            rows << QStringLiteral("  ") + item->child(c)->text(0) + u'=' + item->child(c)->text(1);
    }
    return rows;
}

}  // namespace

class TestCoverageWindow : public QObject {
    Q_OBJECT

    LoopbackHttpServer server;
    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;
    int fileNumber = 0;

    QString 地址(const char* path) const { return server.url(QString::fromLatin1(path)).toString(); }

    std::unique_ptr<FormSinFile> 打开(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("sheet%1.css").arg(++fileNumber));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        f.close();
        auto w = 单文件窗口(path);
        w->show();
        if (!QTest::qWaitFor([&w] { return !w->正在加载() && w->规则数组().size() > 1; }, 20000))
            qWarning("the sheet was not taken apart in time");
        return w;
    }

    // The dialog answered with pages; the check run until its figures are shown.
    bool 检查(FormSinFile& w, const QStringList& pages, int width = 1280)
    {
        w.设置页面对话框运行方式([pages, width](CoveragePagesDialog& d) {
            d.设置页面(pages);
            d.设置宽度(width);
            d.检查();
            return d.result() == QDialog::Accepted;
        });
        QSignalSpy shown(&w, &FormSinFile::coverageShown);
        w.检查页面使用情况();
        return shown.wait(60000);
    }

    // Waits until the figures shown are those of the table as it is now.
    static bool 判定跟上(FormSinFile& w)
    {
        return QTest::qWaitFor([&w] { return w.页面覆盖().判定是最新的(); }, 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        QVERIFY(dir.isValid());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
        server.route(QStringLiteral("/one.html"), 200, kPageOne);
        server.route(QStringLiteral("/two.html"), 200, kPageTwo);
        server.route(QStringLiteral("/site.css"), 200, kSheet, {{"Content-Type", "text/css"}});
        server.route(QStringLiteral("/missing.html"), 404, "no");
        server.neverFinish(QStringLiteral("/slow.html"), "text/html", "<html><body>");
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    // Two pages: every rule's count summed over them, the unused ones greyed, "—" for the
    // selector the engine cannot parse; a rule's pages under its declarations; the 统计 section.
    void columnGreyedRulesAndSection()
    {
        auto w = 打开(kSheet);
        QCOMPARE(w->页面匹配列(), -1);
        QVERIFY(!w->覆盖筛选按钮->isEnabled());
        QCOMPARE(w->覆盖筛选按钮->width(), 0);
        QVERIFY(检查(*w, {地址("/one.html"), 地址("/two.html")}));
        QVERIFY(dialogs->texts().isEmpty());
        QVERIFY(w->findChild<PageProgress*>() == nullptr || !w->findChild<PageProgress*>()->isVisible());
        QCOMPARE(w->ListView1->model()->headerData(w->页面匹配列(), Qt::Horizontal).toString(), QStringLiteral("页面匹配"));

        const std::pair<const char*, const char*> counts[] = {
            {".late", "1"},           {".a .b", "0"},       {"p:not(.x)", "2"}, {".btn:hover", "1"},
            {".box::before", "1"},    {".used, .never", "1"}, {".print", "1"}, {".second", "1"},
            {".gone", "0"},           {".gone2", "0"},      {".wide", "1"},     {".x:unknown-thing", "—"}};
        for (const auto& [selector, count] : counts) {
            const QString s = QString::fromUtf8(selector);
            QCOMPARE(匹配(*w, s), QString::fromUtf8(count));
            QCOMPARE(灰(*w, s), QByteArrayView(count) == "0");
        }
        QVERIFY(w->ListView1->model()->index(行(*w, QStringLiteral(".gone")), 2).data(Qt::ForegroundRole).isValid());
        QCOMPARE(w->ListView1->model()->index(行(*w, QStringLiteral(".gone")), 0).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("未使用的规则"));
        QVERIFY(w->ListView1->model()->index(行(*w, QStringLiteral(".x:unknown-thing")), w->页面匹配列())
                    .data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("无法判断")));

        // Under the declarations: all pages, each selector of the list, then each page.
        w->SSTab1->setCurrentIndex(1);
        选中(*w, QStringLiteral(".used, .never"));
        QCOMPARE(页面行(*w), (QStringList{QStringLiteral("全部 2 个网页：已使用=1"), QStringLiteral("  .used=1"),
                                        QStringLiteral("  .never=0"), 地址("/one.html") + QStringLiteral("=1"),
                                        QStringLiteral("  .used=1"), QStringLiteral("  .never=0"),
                                        地址("/two.html") + QStringLiteral("=0"), QStringLiteral("  .used=0"),
                                        QStringLiteral("  .never=0")}));
        QVERIFY(w->页面匹配表->isVisible());
        QVERIFY(w->页面匹配表->height() > 0);
        QVERIFY(w->ListView2->geometry().bottom() < w->页面匹配表->geometry().top());
        选中(*w, QStringLiteral("p:not(.x)"));
        QCOMPARE(页面行(*w), (QStringList{QStringLiteral("全部 2 个网页：已使用=2"), 地址("/one.html") + QStringLiteral("=1"),
                                        地址("/two.html") + QStringLiteral("=1")}));
        选中(*w, QStringLiteral(".wide"));
        QCOMPARE(页面行(*w).value(0), QStringLiteral("全部 2 个网页：已使用（只在不符合页面宽度的媒体查询下匹配）=1"));

        // The 统计 tab: totals, per sheet, per page.
        w->SSTab1->setCurrentIndex(3);
        StatisticsTab* tab = w->统计页;
        QTRY_VERIFY(tab->覆盖区 != nullptr && tab->覆盖区->isVisible());
        QCOMPARE(tab->覆盖总数(QStringLiteral("已使用规则"))->text(), QStringLiteral("8"));
        QCOMPARE(tab->覆盖总数(QStringLiteral("未使用规则"))->text(), QStringLiteral("3"));
        QCOMPARE(tab->覆盖总数(QStringLiteral("无法判断的规则"))->text(), QStringLiteral("1"));
        QVERIFY(tab->覆盖概要->text().contains(QStringLiteral("检查了 2 个网页：12 条规则中已使用 8 条，未使用 3 条，无法判断 1 条，未判定 0 条。")));
        QVERIFY2(tab->覆盖概要->text().contains(QStringLiteral("有 2 条只在不符合页面宽度的媒体查询下匹配")), qPrintable(tab->覆盖概要->text()));
        QVERIFY(tab->覆盖概要->text().contains(QStringLiteral("样式表共 %1 字节").arg(kSheet.size())));
        const QTreeWidgetItem* all = tab->覆盖表->topLevelItem(0);
        QCOMPARE(all->text(0), QStringLiteral("全部"));
        QCOMPARE(all->text(1), QStringLiteral("12"));
        const QTreeWidgetItem* pages = tab->覆盖表->topLevelItem(2);
        QCOMPARE(pages->text(0), QStringLiteral("各网页（2）"));
        QCOMPARE(pages->child(1)->text(0), 地址("/two.html"));
        // On the second page: .second and p used, the others that were judged unused there.
        QCOMPARE(pages->child(1)->text(2), QStringLiteral("2"));
        QCOMPARE(pages->child(1)->text(3), QStringLiteral("9"));
    }

    // "只列未使用" lists the unused rules alone, and goes with the others' conditions when a
    // rule is shown from elsewhere.
    void filterOfUnusedRules()
    {
        auto w = 打开(kSheet);
        QVERIFY(检查(*w, {地址("/one.html"), 地址("/two.html")}));
        w->覆盖筛选按钮->click();
        QTRY_COMPARE(行文本(*w), (QStringList{".a .b", ".gone", ".gone2"}));
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：12 筛选出：3"));
        w->规则筛选框->setText(QStringLiteral("gone"));
        QTRY_COMPARE(行文本(*w), (QStringList{".gone", ".gone2"}));
        w->规则筛选框->clear();
        w->转到规则(1);
        QVERIFY(!w->覆盖筛选按钮->isChecked());
        QTRY_COMPARE(行文本(*w).size(), 12);
        w->覆盖筛选按钮->click();
        QTRY_COMPARE(行文本(*w).size(), 3);
        w->覆盖筛选按钮->click();
        QTRY_COMPARE(行文本(*w).size(), 12);
    }

    // The removal is one edit: the pane's text byte for byte, undone back to the text as opened,
    // redone, and saved through 保存; the figures follow.
    void removalIsOneEdit()
    {
        auto w = 打开(kSheet);
        QVERIFY(检查(*w, {地址("/one.html"), 地址("/two.html")}));
        QVERIFY(w->删除未使用按钮->isEnabled());
        const QString title = w->windowTitle();

        // "否" changes nothing.
        w->删除未使用按钮->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages.last().text,
                 QStringLiteral("要删除3 条未使用的规则和 1 个未使用的选择符吗？\n（检查了 2 个网页；注释、空白和其余规则保持原样，可以撤销。）"));
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(kSheet));

        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        QSignalSpy edited(w.get(), &FormSinFile::rulesEdited);
        w->删除未使用的规则();
        QCOMPARE(edited.size(), 1);
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(kSheetAfter));
        QCOMPARE(w->windowTitle(), title + u'*');
        QVERIFY(w->有未保存修改());
        QCOMPARE(行文本(*w), (QStringList{".late", "p:not(.x)", ".btn:hover", ".box::before", ".used", ".print", ".second",
                                         ".wide", ".x:unknown-thing"}));
        QVERIFY(判定跟上(*w));
        QCOMPARE(匹配(*w, QStringLiteral(".used")), QStringLiteral("1"));
        QVERIFY(!w->可删除未使用的规则());
        QVERIFY(!w->删除未使用按钮->isEnabled());

        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(kSheet));
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(行文本(*w).size(), 12);
        QVERIFY(判定跟上(*w));
        QVERIFY(灰(*w, QStringLiteral(".gone")));
        w->重做编辑();
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(kSheetAfter));
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->保存();
        QCOMPARE(读文件(w->文件路径), kSheetAfter);
        QCOMPARE(w->windowTitle(), title);
    }

    // A removal that takes out most of a large sheet (the pane is laid out anew, the list
    // rebuilt at once) and its undo keep the pane's text exact, its heading included, and the
    // rows those of the table, also while the list shows the unused rules alone.
    void largeRemoval()
    {
        QByteArray sheet = "/* 大 */\r\n";
        // Enough that both the removal and the undo lay the pane out anew.
        for (int i = 0; i < 40000; ++i)
            sheet += ".unused-" + QByteArray::number(i) + " { color: red }\r\n";
        sheet += ".late { color: blue }\r\n";
        auto w = 打开(sheet);
        const QString pane = w->RtbOld->toPlainText();
        // The look of the heading and of the text.
        const auto weights = [&w] {
            QTextCursor c(w->RtbOld->document());
            c.setPosition(1);
            const int heading = c.charFormat().fontWeight();
            c.setPosition(int(w->RtbOld->toPlainText().indexOf(QStringLiteral(".late"))) + 1);
            return std::pair{heading, c.charFormat().fontWeight()};
        };
        const auto look = weights();
        QVERIFY(检查(*w, {地址("/one.html")}));
        w->覆盖筛选按钮->click();
        QTRY_COMPARE(w->ListView1->model()->rowCount(), 40000);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->删除未使用的规则();
        QCOMPARE(w->ListView1->model()->rowCount(), 0);
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：1 筛选出：0"));
        w->覆盖筛选按钮->click();
        QCOMPARE(w->样式表当前文本(0), QStringLiteral("/* 大 */\r\n.late { color: blue }\r\n"));
        const QString heading = pane.left(pane.indexOf(u'\n') + 1);
        QCOMPARE(w->RtbOld->toPlainText(), heading + QStringLiteral("/* 大 */\n.late { color: blue }\n\n"));
        QVERIFY(weights() == look);
        QCOMPARE(行文本(*w), QStringList{".late"});
        w->撤销编辑();
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(sheet));
        QCOMPARE(w->RtbOld->toPlainText(), pane);
        QVERIFY(!w->有未保存修改());
        QCOMPARE(w->ListView1->model()->rowCount(), 40001);
        QCOMPARE(w->ListView1->model()->index(39999, 0).data().toString(), QStringLiteral(".unused-39999"));
        QCOMPARE(w->ListView1->model()->index(40000, 0).data().toString(), QStringLiteral(".late"));
        QVERIFY(判定跟上(*w));
        QVERIFY(灰(*w, QStringLiteral(".unused-7")));
        QVERIFY(weights() == look);
    }

    // After an edit, the rules the edit left alone keep their figures; a rule whose selector the
    // pages counted is judged, one with a new selector is not judged until the next check, which
    // counts it.
    void figuresFollowEdits()
    {
        auto w = 打开(kSheet);
        QVERIFY(检查(*w, {地址("/one.html")}));
        QCOMPARE(匹配(*w, QStringLiteral(".late")), QStringLiteral("1"));
        const auto 修改 = [&](const QString& selector, const 规则内容& rule) {
            w->设置编辑对话框运行方式([rule](RuleEditDialog& d) {
                d.选择符框->setText(rule.选择符);
                d.确定();
                return d.result() == QDialog::Accepted;
            });
            选中(*w, selector);
            w->修改选中规则();
        };
        修改(QStringLiteral(".gone"), {QStringLiteral(".used"), {{QStringLiteral("left"), QStringLiteral("0")}}});
        // The row moved nowhere, but the rule is new: not judged until the judgement arrives.
        QCOMPARE(匹配(*w, QStringLiteral(".late")), QStringLiteral("1"));
        QVERIFY(判定跟上(*w));
        QCOMPARE(w->ListView1->model()->index(行(*w, QStringLiteral(".used")), w->页面匹配列()).data().toString(),
                 QStringLiteral("1"));
        QVERIFY(!灰(*w, QStringLiteral(".used")));
        修改(QStringLiteral(".second"), {QStringLiteral(".brand-new"), {{QStringLiteral("top"), QStringLiteral("0")}}});
        QVERIFY(判定跟上(*w));
        QCOMPARE(匹配(*w, QStringLiteral(".brand-new")), QStringLiteral("—"));
        QVERIFY(!灰(*w, QStringLiteral(".brand-new")));
        QVERIFY(w->ListView1->model()->index(行(*w, QStringLiteral(".brand-new")), w->页面匹配列())
                    .data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("未判定")));
        // The next check counts the selector the edit wrote.
        QVERIFY(检查(*w, {地址("/one.html")}));
        QCOMPARE(匹配(*w, QStringLiteral(".brand-new")), QStringLiteral("0"));
        QVERIFY(灰(*w, QStringLiteral(".brand-new")));
        // A deletion: the rows after it keep their figures.
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        选中(*w, QStringLiteral(".late"));
        w->删除选中规则();
        QCOMPARE(匹配(*w, QStringLiteral("p:not(.x)")), QStringLiteral("1"));
        QVERIFY(灰(*w, QStringLiteral(".a .b")));
    }

    // The progress line while the pages load; 取消 ends the check at once and keeps what was
    // counted (nothing here: the page never finishes), with no message.
    void progressAndCancel()
    {
        auto w = 打开(kSheet);
        w->设置页面对话框运行方式([this](CoveragePagesDialog& d) {
            d.设置页面({地址("/slow.html")});
            d.检查();
            return d.result() == QDialog::Accepted;
        });
        QSignalSpy finished(&w->页面覆盖(), &CoverageController::checkFinished);
        // At once, while the check is being made: no page is loaded.
        w->检查页面使用情况();
        w->findChild<PageProgress*>()->cancelButton()->click();
        QCOMPARE(finished.size(), 1);
        QTRY_VERIFY(w->可检查页面());
        QTest::qWait(200);
        QCOMPARE(server.requestCount(QStringLiteral("/slow.html")), 0);
        QTRY_VERIFY(w->findChild<PageProgress*>() == nullptr);
        finished.clear();

        w->检查页面使用情况();
        QVERIFY(w->页面覆盖().正在检查());
        QVERIFY(!w->可检查页面());
        PageProgress* line = w->findChild<PageProgress*>();
        QVERIFY(line != nullptr);
        QVERIFY(line->text().startsWith(QStringLiteral("正在检查页面使用情况：") + 地址("/slow.html")));
        QVERIFY(line->text().contains(QStringLiteral("已检查网页 0/1")));
        // Once the page is on its way.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount(QStringLiteral("/slow.html")) > 0, 20000);
        line->cancelButton()->click();
        QVERIFY(finished.size() == 1 || finished.wait(5000));
        QVERIFY(!w->页面覆盖().正在检查());
        QTRY_VERIFY(w->findChild<PageProgress*>() == nullptr);
        QVERIFY(dialogs->texts().isEmpty());
        QCOMPARE(w->页面匹配列(), -1);
        QVERIFY(w->可检查页面());
    }

    // A page that cannot be loaded is named; the other pages' figures are shown. When none can
    // be, the figures stay those of the last check.
    void pagesThatCannotBeChecked()
    {
        auto w = 打开(kSheet);
        QVERIFY(检查(*w, {地址("/missing.html"), 地址("/two.html")}));
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages[0].text.startsWith(QStringLiteral("有 1 个网页无法检查")));
        QVERIFY(dialogs->messages[0].text.contains(QStringLiteral("404")));
        QCOMPARE(匹配(*w, QStringLiteral(".second")), QStringLiteral("1"));
        w->SSTab1->setCurrentIndex(1);
        选中(*w, QStringLiteral(".second"));
        QCOMPARE(页面行(*w), (QStringList{QStringLiteral("全部 2 个网页：已使用=1"), 地址("/missing.html") + QStringLiteral("=—"),
                                        地址("/two.html") + QStringLiteral("=1")}));

        QSignalSpy finished(&w->页面覆盖(), &CoverageController::checkFinished);
        w->设置页面对话框运行方式([this](CoveragePagesDialog& d) {
            d.设置页面({地址("/missing.html")});
            d.检查();
            return d.result() == QDialog::Accepted;
        });
        w->检查页面使用情况();
        QVERIFY(finished.wait(30000));
        QCOMPARE(dialogs->messages.size(), 2);
        QVERIFY(dialogs->messages[1].text.startsWith(QStringLiteral("没有一个网页能够检查，页面使用情况没有改变。")));
        QCOMPARE(匹配(*w, QStringLiteral(".second")), QStringLiteral("1"));
    }

    // The pages are laid out at the width chosen (their media queries see it), in views that
    // are not windows of their own.
    void pageWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("narrow");
        QTest::newRow("narrow") << 800 << "全部 1 个网页：已使用=1";
        QTest::newRow("wide") << 1280 << "全部 1 个网页：已使用（只在不符合页面宽度的媒体查询下匹配）=1";
    }
    void pageWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, narrow);
        auto w = 打开("@media (max-width: 1000px) { .second { top: 1px } }\np { margin: 0 }\n");
        const int windows = int(QApplication::topLevelWidgets().size());
        bool onlyOurWindows = true;
        QMetaObject::Connection watch = connect(&w->页面覆盖(), &CoverageController::progress, this, [&] {
            onlyOurWindows = onlyOurWindows && QApplication::topLevelWidgets().size() == windows;
        });
        QVERIFY(检查(*w, {地址("/two.html")}, width));
        disconnect(watch);
        QVERIFY(onlyOurWindows);
        w->SSTab1->setCurrentIndex(1);
        选中(*w, QStringLiteral(".second"));
        QCOMPARE(页面行(*w).value(0), narrow);
    }

    // The dialog: a web page's own address at first, then the pages of the last check; what
    // cannot be a page is refused with the dialog left open.
    void pagesDialog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "\n  \n# only a comment\n" << "没有给出要检查的网页。";
        QTest::newRow("missing file") << "/no/such/page.html" << "文件不存在：/no/such/page.html";
        QTest::newRow("an address without its scheme") << "www.example.com/a.html"
                                                       << "文件不存在：www.example.com/a.html\n网址要以 http:// 或 https:// 开头。";
        QTest::newRow("a folder") << "/tmp" << "不是文件：/tmp";
        QTest::newRow("another scheme") << "ftp://example.com/a.html" << "只能检查 http、https 网址或本地 HTML 文件：ftp://example.com/a.html";
        QTest::newRow("a relative path") << "." << "不是文件：.";
    }
    void pagesDialog()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        CoveragePagesDialog d({}, 1280);
        d.页面框->setPlainText(text);
        d.检查();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(dialogs->texts(), QStringList{message});
        QCOMPARE(d.页面框->toPlainText(), text);
    }

    void pagesDialogDefaults()
    {
        // A local HTML file is a page; files come in through the open dialog.
        const QString page = dir.filePath(QStringLiteral("page.html"));
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kPageTwo);
        f.close();
        {
            CoveragePagesDialog d({QStringLiteral("# the site"), 地址("/one.html")}, 1280);
            dialogs->openFilesAnswers.enqueue({page});
            d.添加按钮->click();
            QCOMPARE(d.页面(), (QStringList{地址("/one.html"), page}));
            QCOMPARE(d.宽度框->minimum(), 200);
            d.检查();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // A web-page document offers its own page; later the pages checked last.
        auto w = std::make_unique<FormSinFile>();
        w->文件路径 = 地址("/one.html");
        w->文件名 = QStringLiteral("one.html");
        w->处理单个文件 = 3;
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->正在加载() && w->规则数组().size() > 1, 30000);
        QStringList offered;
        int width = 0;
        w->设置页面对话框运行方式([&](CoveragePagesDialog& d) {
            offered = d.页面();
            width = d.宽度();
            d.设置页面({page});
            d.设置宽度(800);
            d.检查();
            return d.result() == QDialog::Accepted;
        });
        QSignalSpy shown(w.get(), &FormSinFile::coverageShown);
        w->检查页面使用情况();
        QCOMPARE(offered, QStringList{地址("/one.html")});
        QCOMPARE(width, 1280);
        QVERIFY(shown.wait(30000));
        QCOMPARE(匹配(*w, QStringLiteral(".second")), QStringLiteral("1"));
        w->设置页面对话框运行方式([&](CoveragePagesDialog& d) {
            offered = d.页面();
            width = d.宽度();
            return false;
        });
        w->检查页面使用情况();
        QCOMPARE(offered, QStringList{page});
        QCOMPARE(width, 800);
    }

    // The frame's 工具 menu acts on the current document window.
    void frameMenu()
    {
        MDIForm1 frame;
        frame.show();
        QMenu* tools = frame.findChild<QMenu*>(QStringLiteral("menu工具"));
        auto* check = frame.findChild<QAction*>(QStringLiteral("menu检查页面使用情况"));
        auto* remove = frame.findChild<QAction*>(QStringLiteral("menu删除未使用的规则"));
        QVERIFY(tools != nullptr && check != nullptr && remove != nullptr);
        emit tools->aboutToShow();
        QVERIFY(!check->isEnabled());
        QVERIFY(!remove->isEnabled());

        const QString path = dir.filePath(QStringLiteral("frame.css"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kSheet);
        f.close();
        dialogs->openFileAnswers.enqueue(path);
        frame.menu打开单个CSS文件_Click();
        FormSinFile* w = frame.当前文档窗口();
        QVERIFY(w != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!w->正在加载() && w->规则数组().size() > 1, 20000);
        emit tools->aboutToShow();
        QVERIFY(check->isEnabled());
        QVERIFY(!remove->isEnabled());
        w->设置页面对话框运行方式([this](CoveragePagesDialog& d) {
            d.设置页面({地址("/one.html"), 地址("/two.html")});
            d.检查();
            return d.result() == QDialog::Accepted;
        });
        QSignalSpy shown(w, &FormSinFile::coverageShown);
        check->trigger();
        QVERIFY(shown.wait(60000));
        emit tools->aboutToShow();
        QVERIFY(remove->isEnabled());
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        remove->trigger();
        QCOMPARE(w->样式表当前文本(0), QString::fromUtf8(kSheetAfter));
        dialogs->questionAnswers.enqueue(platform::MessageResult::No);  // do not save on closing
        frame.menu关闭所有子窗口_Click();
    }
};

QH_TEST_MAIN(TestCoverageWindow)
#include "test_coverage_window.moc"
