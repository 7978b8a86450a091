// The tab 页面 of a document window, against a loopback server: picking an element with the
// pointer shows its rules in cascade order with the losers struck out and the inherited ones
// apart; a rule clicked there is shown in 分解规则; a rule outlined on the page gives its count;
// an edit and its undo land on the page at once and the pick survives them; the width presets
// are the page's viewport; a file document shown in a page takes the place of the page's copy;
// the page's own scripts see nothing of the program's.
#include "document/form_sin_file.h"
#include "document/matched_rules_view.h"
#include "document/page_overlay.h"
#include "document/page_view.h"
#include "document/rule_edit_dialog.h"
#include "platform/data_folder.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_main.h"
#include "web/inspected_page.h"

#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <functional>

namespace {

const QByteArray kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"a.css\">"
    "<style>.note { margin-top: 2px }</style></head>"
    "<body><div id=\"card\" class=\"card\"><p id=\"t\" class=\"t note\">text</p><p class=\"t\">second</p></div>"
    "<script>window.pageSaw = typeof qt + ',' + typeof qhInspector;</script></body></html>";
const QByteArray kSheet = ".card { color: rgb(1, 0, 0); font-size: 20px }\n"
                          ".t { color: rgb(2, 0, 0) }\n"
                          "#t { color: rgb(3, 0, 0) }\n"
                          "@media (min-width: 700px) { .t { padding-top: 7px } }\n";

bool waitFor(const std::function<bool()>& ready, int ms = 30000)
{
    for (int waited = 0; waited < ms && !ready(); waited += 10)
        QTest::qWait(10);
    return ready();
}

// A script's string result, in the page's own world or the program's.
QString run(QWebEnginePage* page, const QString& script, bool ownWorld = false)
{
    QString out;
    bool answered = false;
    page->runJavaScript(script, ownWorld ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld,
                        [&](const QVariant& v) {
                            out = v.toString();
                            answered = true;
                        });
    waitFor([&] { return answered; });
    return out;
}

QString computed(QWebEnginePage* page, const QString& selector, const QString& property)
{
    return run(page, QStringLiteral("getComputedStyle(document.querySelector('%1')).getPropertyValue('%2')").arg(selector, property));
}

// Every row of the tree as "depth:text", and per row its tooltip and status.
struct Row {
    QString text;
    QString tip;
    int status = -1;
    QTreeWidgetItem* item = nullptr;
};
std::vector<Row> rows(QTreeWidget* tree)
{
    std::vector<Row> out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        const QVariant status = item->data(0, MatchedRulesView::kStatusRole);
        out.push_back({QString::number(depth) + u':' + item->text(0) + (item->text(1).isEmpty() ? QString() : u'=' + item->text(1)),
                       item->toolTip(0), status.isValid() ? status.toInt() : -1, item});
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}
const Row* rowWith(const std::vector<Row>& all, const QString& text)
{
    for (const Row& r : all)
        if (r.text == text)
            return &r;
    return nullptr;
}
QStringList texts(const std::vector<Row>& all)
{
    QStringList out;
    for (const Row& r : all)
        out << r.text;
    return out;
}

}  // namespace

class TestPageView : public QObject {
    Q_OBJECT

    LoopbackHttpServer server;
    std::unique_ptr<FakeDialogs> dialogs;

    std::unique_ptr<FormSinFile> 打开网页窗口()
    {
        auto w = std::make_unique<FormSinFile>();
        w->文件路径 = server.url(QStringLiteral("/page.html")).toString();
        w->文件名 = QStringLiteral("page.html");
        w->处理单个文件 = 3;
        w->resize(1400, 900);
        w->show();
        QSignalSpy filled(w.get(), &FormSinFile::ruleListFilled);
        if (!filled.wait(30000))
            return nullptr;
        return w;
    }

    // The page tab shown, its page loaded, the document's sheets in it.
    bool 显示页面(FormSinFile& w)
    {
        QSignalSpy applied(w.页面页, &PageView::sheetsApplied);
        w.SSTab1->setCurrentIndex(4);
        return applied.wait(30000);
    }

    // Picks the element the selector finds, with the pointer, as a user does.
    bool 选取(FormSinFile& w, const QString& selector)
    {
        PageView* page = w.页面页;
        const auto centre = [&] {
            const QString rect = run(page->页面()->page(),
                                     QStringLiteral("(function(){var r=document.querySelector('%1').getBoundingClientRect();"
                                                    "return (r.left + r.width / 2) + ',' + (r.top + r.height / 2);})()")
                                         .arg(selector));
            return QPoint(int(rect.section(u',', 0, 0).toDouble()), int(rect.section(u',', 1, 1).toDouble()));
        };
        QWidget* input = page->视图()->focusProxy();
        if (input == nullptr)
            return false;
        QTest::mouseClick(page->选取按钮(), Qt::LeftButton);
        if (!page->正在选取())
            return false;
        // The pointer's move, as the window system sends it to the view; sent again where the
        // element is now while no highlight comes (a page just resized may still be laid out).
        QPoint at;
        bool hovered = false;
        for (int tries = 0; tries < 20 && !hovered; ++tries) {
            at = centre();
            QMouseEvent move(QEvent::MouseMove, QPointF(at), input->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(input, &move);
            hovered = waitFor([&] { return page->标注()->hover().has_value(); }, 500);
        }
        if (!hovered)
            return false;
        QSignalSpy inspected(page, &PageView::inspected);
        QTest::mouseClick(input, Qt::LeftButton, {}, at);
        return inspected.wait(30000) && !page->正在选取();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
        server.route(QStringLiteral("/page.html"), 200, kPage, {{"Content-Type", "text/html; charset=utf-8"}});
        server.route(QStringLiteral("/a.css"), 200, kSheet, {{"Content-Type", "text/css"}});
        server.route(QStringLiteral("/other.html"), 200,
                     "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"css/site.css?v=3\">"
                     "<link rel=\"stylesheet\" href=\"theme.css\"></head>"
                     "<body><p id=\"t\" class=\"t\">x</p></body></html>",
                     {{"Content-Type", "text/html; charset=utf-8"}});
        server.route(QStringLiteral("/css/site.css"), 200, ".t { color: rgb(1, 1, 1); margin-top: 1px }", {{"Content-Type", "text/css"}});
        server.route(QStringLiteral("/theme.css"), 200, "p { margin-left: 4px; color: rgb(5, 5, 5) }", {{"Content-Type", "text/css"}});
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    void pickShowsTheCascade()
    {
        auto w = 打开网页窗口();
        QVERIFY(w);
        QVERIFY(w->SSTab1->isTabVisible(4));
        QVERIFY(显示页面(*w));
        PageView* page = w->页面页;
        page->设置宽度(1000);
        QVERIFY(选取(*w, QStringLiteral("#t")));
        QVERIFY(page->标注()->hoverLabel().isEmpty() || !page->正在选取());
        QVERIFY(waitFor([&] { return page->标注()->picked().has_value(); }));

        const std::vector<Row> all = rows(page->规则视图()->列表());
        const QStringList shown = texts(all);
        // The element's own rules, the winner first: #t, then .note (a page text) and .t.
        QVERIFY2(rowWith(all, QStringLiteral("0:元素 p#t.t.note")), qPrintable(shown.join(u'\n')));
        const qsizetype own = shown.indexOf(QStringLiteral("0:元素 p#t.t.note"));
        QCOMPARE(shown.at(own + 1), QStringLiteral("1:#t（匹配）"));
        QCOMPARE(shown.at(own + 2), QStringLiteral("2:color: rgb(3, 0, 0)=rgb(3, 0, 0)"));
        const Row* loser = rowWith(all, QStringLiteral("2:color: rgb(2, 0, 0)"));
        QVERIFY(loser);
        QCOMPARE(loser->status, int(cascade::DeclarationState::Status::Overridden));
        QVERIFY(loser->item->font(0).strikeOut());
        QVERIFY2(loser->tip.contains(QStringLiteral("#t（a.css 第 3 行）")), qPrintable(loser->tip));
        QVERIFY(rowWith(all, QStringLiteral("2:padding-top: 7px=7px")));  // @media (min-width: 700px)
        QVERIFY(rowWith(all, QStringLiteral("1:@media (min-width: 700px) › .t（匹配）")));
        // The ancestor's inherited declarations, in a section of their own.
        QVERIFY(rowWith(all, QStringLiteral("0:继承自 div#card.card")));
        QCOMPARE(rowWith(all, QStringLiteral("2:font-size: 20px=20px"))->status, int(cascade::DeclarationState::Status::Applied));
        QCOMPARE(rowWith(all, QStringLiteral("2:color: rgb(1, 0, 0)"))->status, int(cascade::DeclarationState::Status::Overridden));
        QVERIFY(rowWith(all, QStringLiteral("1:color=rgb(3, 0, 0)")));  // the computed values
        QVERIFY(page->规则视图()->路径().contains(QStringLiteral("div#card.card")));

        // Climbing to the parent shows its rules.
        QSignalSpy inspected(page, &PageView::inspected);
        page->规则视图()->trailChosen(1);
        QVERIFY(inspected.wait(30000));
        QVERIFY(rowWith(rows(page->规则视图()->列表()), QStringLiteral("0:元素 div#card.card")));

        // A click on a rule of the document shows it in 分解规则.
        page->规则视图()->ruleActivated(3);
        QCOMPARE(w->SSTab1->currentIndex(), 1);
        QCOMPARE(w->ListView1->currentIndex().row(), 2);

        // Ctrl+Shift+C from another tab shows the page and starts picking; Esc ends it.
        w->activateWindow();
        w->ListView1->setFocus();
        QTest::keyClick(w->ListView1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->SSTab1->currentIndex(), 4);
        QVERIFY(page->正在选取());
        QTest::keyClick(page->视图()->focusProxy(), Qt::Key_Escape);
        QVERIFY(!page->正在选取());
    }

    void highlightAndWidths()
    {
        auto w = 打开网页窗口();
        QVERIFY(w);
        QVERIFY(显示页面(*w));
        PageView* page = w->页面页;
        QSignalSpy highlighted(page, &PageView::highlighted);
        page->突出显示规则(2);  // .t: both paragraphs
        QVERIFY(highlighted.wait(30000));
        QCOMPARE(highlighted.last().first().toInt(), 2);
        QCOMPARE(page->标注()->matches().size(), std::size_t(2));
        QVERIFY(page->状态().contains(QStringLiteral("匹配 2 个元素")));
        page->突出显示规则(0);
        QVERIFY(page->标注()->matches().empty());

        for (const int width : {360, 768, 1280, 1920}) {
            page->设置宽度(width);
            QVERIFY(waitFor([&] { return run(page->页面()->page(), QStringLiteral("String(window.innerWidth)")) == QString::number(width); }));
        }
        QCOMPARE(page->宽度列表()->currentText(), QStringLiteral("1920 像素"));
        page->设置宽度(1111);
        QCOMPARE(page->宽度列表()->currentText(), QStringLiteral("自定义"));
        QVERIFY(waitFor([&] { return run(page->页面()->page(), QStringLiteral("String(window.innerWidth)")) == u"1111"; }));
        page->设置宽度(360);
        QVERIFY(waitFor([&] { return run(page->页面()->page(), QStringLiteral("String(window.innerWidth)")) == u"360"; }));
        QVERIFY(选取(*w, QStringLiteral("#t")));
        // At 360 pixels the @media rule does not apply.
        QVERIFY(!rowWith(rows(page->规则视图()->列表()), QStringLiteral("2:padding-top: 7px=7px")));

        // The page's own scripts see nothing of the program's.
        QCOMPARE(run(page->页面()->page(), QStringLiteral("window.pageSaw"), true), QStringLiteral("undefined,undefined"));
        QCOMPARE(run(page->页面()->page(), QStringLiteral("typeof qt + ',' + typeof qhInspector"), true),
                 QStringLiteral("undefined,undefined"));
        QCOMPARE(run(page->页面()->page(), QStringLiteral("typeof qhInspector")), QStringLiteral("object"));
        // It opens no window and reads no local file.
        QCOMPARE(run(page->页面()->page(), QStringLiteral("String(window.open('about:blank') === null)"), true), QStringLiteral("true"));
        QCOMPARE(run(page->页面()->page(),
                     QStringLiteral("(function(){var x=new XMLHttpRequest();try{x.open('GET','file:///etc/hostname',false);x.send();"
                                    "return x.responseText.length > 0 ? 'read' : 'empty';}catch(e){return 'refused';}})()"),
                     true),
                 QStringLiteral("refused"));
    }

    void editsLandOnThePage()
    {
        auto w = 打开网页窗口();
        QVERIFY(w);
        QVERIFY(显示页面(*w));
        PageView* page = w->页面页;
        page->设置宽度(1000);
        QVERIFY(选取(*w, QStringLiteral("#t")));
        QWebEnginePage* engine = page->页面()->page();
        QCOMPARE(computed(engine, QStringLiteral("#t"), QStringLiteral("color")), QStringLiteral("rgb(3, 0, 0)"));
        const int requests = server.requestCount(QStringLiteral("/a.css"));

        // 修改 #t: the page shows the new colour, the pick stays, the view follows.
        QSignalSpy inspected(page, &PageView::inspected);
        w->转到规则(3);
        w->设置编辑对话框运行方式([](RuleEditDialog& d) {
            d.设置声明(0, QStringLiteral("color"), QStringLiteral("rgb(0, 0, 255)"));
            d.确定();
            return d.result() == QDialog::Accepted;
        });
        w->修改选中规则();
        QVERIFY(waitFor([&] { return computed(engine, QStringLiteral("#t"), QStringLiteral("color")) == u"rgb(0, 0, 255)"; }));
        QVERIFY(waitFor([&] { return rowWith(rows(page->规则视图()->列表()), QStringLiteral("2:color: rgb(0, 0, 255)=rgb(0, 0, 255)")) != nullptr; }));
        QVERIFY(rowWith(rows(page->规则视图()->列表()), QStringLiteral("0:元素 p#t.t.note")));
        // The other rules of the sheet still apply; nothing was loaded again.
        QCOMPARE(computed(engine, QStringLiteral("#t"), QStringLiteral("font-size")), QStringLiteral("20px"));
        QCOMPARE(computed(engine, QStringLiteral("#t"), QStringLiteral("margin-top")), QStringLiteral("2px"));
        QCOMPARE(server.requestCount(QStringLiteral("/a.css")), requests);

        // 删除 .card: the inherited size goes; 撤销 brings both back in turn, 重做 again.
        w->转到规则(1);
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->删除选中规则();
        QVERIFY(waitFor([&] { return computed(engine, QStringLiteral("#t"), QStringLiteral("font-size")) == u"16px"; }));
        QVERIFY(waitFor([&] { return !rowWith(rows(page->规则视图()->列表()), QStringLiteral("0:继承自 div#card.card")); }));
        // The lines are those of the text as it stands now: #t moved up one.
        QCOMPARE(rowWith(rows(page->规则视图()->列表()), QStringLiteral("1:#t（匹配）"))->item->text(2), QStringLiteral("a.css 第 2 行"));
        w->撤销编辑();
        QVERIFY(waitFor([&] { return computed(engine, QStringLiteral("#t"), QStringLiteral("font-size")) == u"20px"; }));
        w->撤销编辑();
        QVERIFY(waitFor([&] { return computed(engine, QStringLiteral("#t"), QStringLiteral("color")) == u"rgb(3, 0, 0)"; }));
        QVERIFY(waitFor([&] { return rowWith(rows(page->规则视图()->列表()), QStringLiteral("2:color: rgb(3, 0, 0)=rgb(3, 0, 0)")) != nullptr; }));
        w->重做编辑();
        QVERIFY(waitFor([&] { return computed(engine, QStringLiteral("#t"), QStringLiteral("color")) == u"rgb(0, 0, 255)"; }));
    }

    void fileDocumentInAPage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.css"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(".t { color: rgb(9, 9, 9) }\n");
        file.close();
        auto w = 单文件窗口(path);
        w->resize(1400, 900);
        w->show();
        QVERIFY(waitFor([&] { return w->规则数组().size() == 2; }));
        QVERIFY(!w->SSTab1->isTabVisible(4));

        dialogs->inputAnswers.enqueue(server.url(QStringLiteral("/other.html")).toString());
        QSignalSpy applied(w->页面页, &PageView::sheetsApplied);
        w->在页面中查看();
        QVERIFY(w->SSTab1->isTabVisible(4));
        QCOMPARE(w->SSTab1->currentIndex(), 4);
        QVERIFY(applied.wait(30000));
        QWebEnginePage* engine = w->页面页->页面()->page();
        // The file stands in for the page's css/site.css: its colour, not the page's copy's;
        // the page's other sheet still applies after it.
        QVERIFY(waitFor([&] { return computed(engine, QStringLiteral("#t"), QStringLiteral("color")) == u"rgb(9, 9, 9)"; }));
        QCOMPARE(computed(engine, QStringLiteral("#t"), QStringLiteral("margin-top")), QStringLiteral("16px"));
        QCOMPARE(computed(engine, QStringLiteral("#t"), QStringLiteral("margin-left")), QStringLiteral("4px"));

        w->页面页->设置宽度(800);
        QVERIFY(选取(*w, QStringLiteral("#t")));
        const std::vector<Row> all = rows(w->页面页->规则视图()->列表());
        const Row* page = rowWith(all, QStringLiteral("1:p（匹配）"));
        QVERIFY2(page, qPrintable(texts(all).join(u'\n')));
        QVERIFY(page->tip.contains(QStringLiteral("不在本文档中")));
        QVERIFY(rowWith(all, QStringLiteral("2:color: rgb(9, 9, 9)=rgb(9, 9, 9)")));
        const Row* theirs = rowWith(all, QStringLiteral("2:color: rgb(5, 5, 5)"));
        QVERIFY(theirs);
        QCOMPARE(theirs->status, int(cascade::DeclarationState::Status::Overridden));
        QVERIFY(theirs->tip.contains(QStringLiteral("site.css")));

        // An edit of the file lands in the page too.
        w->转到规则(1);
        w->设置编辑对话框运行方式([](RuleEditDialog& d) {
            d.设置声明(0, QStringLiteral("color"), QStringLiteral("rgb(8, 8, 8) !important"));
            d.确定();
            return d.result() == QDialog::Accepted;
        });
        w->修改选中规则();
        QVERIFY(waitFor([&] { return computed(engine, QStringLiteral("#t"), QStringLiteral("color")) == u"rgb(8, 8, 8)"; }));
    }
};

QH_TEST_MAIN(TestPageView)
#include "test_page_view.moc"
