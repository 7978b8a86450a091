// The rule list of the document window, headless: the columns that say where each rule stands
// (grouping context, sheet, line), the filter box (selector, property, value, colour) filtered
// off the window's thread, the selection and the edits under a filter, the statistics' colour
// and rule clicks, and the splitter beside the list. RuleListFilter on its own: the same rows
// on one thread and on several, a newer run ending an older one.
//
// With QH_RULE_LIST_MEASURE naming a stylesheet, the test also opens it and types a filter into
// the box letter by letter, printing how long each filtering took until its rows were shown and
// the longest stall of the window's thread meanwhile. Nothing is asserted about these times.
#include "bench/window_ready.h"
#include "document/form_sin_file.h"
#include "document/rule_list_model.h"
#include "document/rule_list_filter.h"
#include "document/statistics_tab.h"
#include "document/statistics_views.h"
#include "platform/data_folder.h"
#include "platform/program_values.h"
#include "rules/extraction.h"
#include "rules/rule_location.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

// Rule numbers and lines in comments.
const QByteArray kSheet =
    ".card { color: #FFF }\n"                                  // 1, line 1
    "@media (min-width: 768px) {\n"                            //
    "  .card { margin: 0 }\n"                                  // 2, line 3
    "}\n"                                                      //
    "@layer base {\n"                                          //
    "  @supports (display: grid) {\n"                          //
    "    .card { display: grid; font-family: red }\n"          // 3, line 7
    "  }\n"                                                    //
    "}\n"                                                      //
    "h1 { background: #ffffff; }\n"                            // 4, line 10
    ".CARD-title, .a-selector-so-long-that-the-list-could-not-show-the-columns-after-it-when-it-took-its-whole-width"
    " { border-color: #fff }\n";  // 5, line 11

const QString kLongSelector = QStringLiteral(
    ".CARD-title, .a-selector-so-long-that-the-list-could-not-show-the-columns-after-it-when-it-took-its-whole-width");

struct 行 {
    QString 选择符;
    QString 上下文;
    QString 样式表;
    QString 行号;
    friend bool operator==(const 行&, const 行&) = default;
};

QList<行> 各行(const QAbstractItemView* list)
{
    QList<行> rows;
    const QAbstractItemModel* m = list->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows.append({m->index(r, 0).data().toString(), m->index(r, 1).data().toString(), m->index(r, 2).data().toString(),
                     m->index(r, 3).data().toString()});
    return rows;
}

QList<int> 标签(const QAbstractItemView* list)
{
    QList<int> tags;
    const QAbstractItemModel* m = list->model();
    for (int r = 0; r < m->rowCount(); ++r)
        tags.append(m->index(r, 0).data(Qt::UserRole).toInt());
    return tags;
}

// How QCOMPARE prints a row.
char* toString(const 行& r)
{
    return QTest::toString(QStringLiteral("(%1 | %2 | %3 | %4)").arg(r.选择符, r.上下文, r.样式表, r.行号));
}

}  // namespace

class TestRuleList : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;

    QString 样式(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
        return path;
    }

    std::unique_ptr<FormSinFile> 打开(const QByteArray& text = kSheet)
    {
        auto w = 单文件窗口(样式(QStringLiteral("a.css"), text));
        w->resize(1400, 900);
        w->show();
        w->SSTab1->setCurrentIndex(1);
        return w;
    }

    // Types a filter into the emptied box and waits until its rows are in the list.
    static void 筛选(FormSinFile& w, const QString& text, int expected)
    {
        w.规则筛选框->clear();
        QCOMPARE(w.Label2->text(), QStringLiteral("规则数：%1").arg(w.规则数组().size() - 1));
        w.规则筛选框->setText(text);
        QTRY_VERIFY_WITH_TIMEOUT(w.Label2->text().endsWith(QStringLiteral(" 筛选出：%1").arg(expected)), 10000);
        QCOMPARE(w.ListView1->model()->rowCount(), expected);
    }

    static void 点击行(FormSinFile& w, int row)
    {
        const QModelIndex item = w.ListView1->model()->index(row, 0);
        QVERIFY(item.isValid());
        w.ListView1->scrollTo(item);
        QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, w.ListView1->visualRect(item).center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    // Three .card rules, one inside @media and one inside @layer and @supports, are told apart by
    // their context and line; the line is counted as editors count it, whatever the line breaks.
    void columnsSayWhereEachRuleStands_data()
    {
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void columnsSayWhereEachRuleStands()
    {
        QFETCH(QByteArray, lineBreak);
        QByteArray text = kSheet;
        text.replace("\n", lineBreak);
        auto w = 打开(text);
        const QString css = QStringLiteral("a.css");
        const QList<行> expected{
            {QStringLiteral(".card"), QString(), css, QStringLiteral("1")},
            {QStringLiteral(".card"), QStringLiteral("@media (min-width: 768px)"), css, QStringLiteral("3")},
            {QStringLiteral(".card"), QStringLiteral("@layer base > @supports (display: grid)"), css, QStringLiteral("7")},
            {QStringLiteral("h1"), QString(), css, QStringLiteral("10")},
            {kLongSelector, QString(), css, QStringLiteral("11")},
        };
        QCOMPARE(各行(w->ListView1), expected);
        QCOMPARE(标签(w->ListView1), (QList<int>{1, 2, 3, 4, 5}));
        const QAbstractItemModel* m = w->ListView1->model();
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{QStringLiteral("选择符"), QStringLiteral("上下文"), QStringLiteral("样式表"), QStringLiteral("行")}));
        // The whole selector and the sheet's whole path in the tooltips; every column carries the
        // row's tag.
        QCOMPARE(m->index(4, 0).data(Qt::ToolTipRole).toString(), expected[4].选择符);
        QCOMPARE(m->index(0, 2).data(Qt::ToolTipRole).toString(), w->文件路径);
        QCOMPARE(m->index(2, 3).data(Qt::UserRole).toInt(), 3);
        // The columns stay in sight together: a long selector does not push the others away;
        // the line column has room for numbers longer than those of the rows measured.
        const QFontMetrics metrics = w->ListView1->fontMetrics();
        QVERIFY(w->ListView1->columnWidth(0) >= 30 * metrics.averageCharWidth());
        int total = 0;
        for (int c = 0; c < m->columnCount(); ++c)
            total += w->ListView1->columnWidth(c);
        QVERIFY2(total <= w->ListView1->viewport()->width(), qPrintable(QString::number(total)));
        QVERIFY(w->ListView1->columnWidth(3) >= metrics.horizontalAdvance(QStringLiteral("999")));
    }

    // Each sheet of a document of several files is named by its file.
    void sheetColumnNamesEachFile()
    {
        const QString a = 样式(QStringLiteral("one.css"), "p { color: red }\n");
        const QString b = 样式(QStringLiteral("two.css"), "\n\nh2 { margin: 0 }\n");
        auto w = std::make_unique<FormSinFile>();
        w->文件路径 = a + u'|' + b;
        w->处理单个文件 = 2;
        w->多文件 = {a, b};
        w->show();
        QCOMPARE(各行(w->ListView1), (QList<行>{{QStringLiteral("p"), QString(), QStringLiteral("one.css"), QStringLiteral("1")},
                                               {QStringLiteral("h2"), QString(), QStringLiteral("two.css"), QStringLiteral("3")}}));
        QCOMPARE(w->ListView1->model()->index(1, 2).data(Qt::ToolTipRole).toString(), b);
    }

    // The filter looks at the selector, the property names and the values, letter case
    // ignored; typing on narrows, clearing shows every rule again.
    void filterBySelectorPropertyOrValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("rules");
        QTest::newRow("selector, any case") << QStringLiteral(".card") << QList<int>{1, 2, 3, 5};
        QTest::newRow("narrowed") << QStringLiteral(".card-") << QList<int>{5};
        QTest::newRow("property") << QStringLiteral("MARGIN") << QList<int>{2};
        QTest::newRow("value") << QStringLiteral("grid") << QList<int>{3};
        QTest::newRow("the ; after a value is not part of it") << QStringLiteral("0;") << QList<int>{};
        QTest::newRow("nothing") << QStringLiteral("zzz") << QList<int>{};
        QTest::newRow("colour") << QStringLiteral("颜色:#fff") << QList<int>{1, 5};
        QTest::newRow("colour, full-width colon") << QStringLiteral("颜色：#FFFFFF") << QList<int>{4};
        QTest::newRow("a font family is no colour") << QStringLiteral("颜色:red") << QList<int>{};
    }
    void filterBySelectorPropertyOrValue()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, rules);
        auto w = 打开();
        筛选(*w, text, int(rules.size()));
        QCOMPARE(标签(w->ListView1), rules);
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：5 筛选出：%1").arg(rules.size()));
        w->规则筛选框->clear();
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：5"));
        QCOMPARE(标签(w->ListView1), (QList<int>{1, 2, 3, 4, 5}));
    }

    // Letters typed one after another end in the rows of the whole text, however the runs
    // overlapped.
    void typingLetterByLetter()
    {
        auto w = 打开();
        QString typed;
        for (const QChar c : QStringLiteral(".card-t")) {
            typed += c;
            w->规则筛选框->setText(typed);
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->Label2->text(), QStringLiteral("规则数：5 筛选出：1"), 10000);
        QCOMPARE(标签(w->ListView1), QList<int>{5});
        // Backspace widens the filter again.
        w->规则筛选框->setText(QStringLiteral(".card"));
        QTRY_COMPARE_WITH_TIMEOUT(w->Label2->text(), QStringLiteral("规则数：5 筛选出：4"), 10000);
    }

    // The selected rule stays selected while it passes; a click on a filtered row shows the
    // rule of its tag.
    void selectionAndClicksUnderAFilter()
    {
        auto w = 打开();
        点击行(*w, 2);
        QCOMPARE(w->Label3->text(), QStringLiteral(".card"));
        筛选(*w, QStringLiteral("card"), 4);
        QCOMPARE(w->ListView1->currentIndex().data(Qt::UserRole).toInt(), 3);
        筛选(*w, QStringLiteral("h1"), 1);
        QVERIFY(w->ListView1->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(w->Label3->text(), QStringLiteral(".card"));  // the view keeps the last rule shown

        筛选(*w, QStringLiteral("margin"), 1);
        点击行(*w, 0);
        QCOMPARE(w->Label3->text(), QStringLiteral(".card"));
        QCOMPARE(w->ListView2->topLevelItem(0)->text(0), QStringLiteral("margin"));
        QCOMPARE(w->Text4->toPlainText(), QStringLiteral(".card\n{\nmargin:0;\n}\n"));
        // Back to all rules: the clicked rule is still the selected one.
        w->规则筛选框->clear();
        QCOMPARE(w->ListView1->currentIndex().row(), 1);
    }

    // The keys of a list: Home and End to the first and last rule, the arrows up and down, Left
    // and Right scroll the columns and keep the row; each move shows its rule.
    void keysMoveAlongTheRows_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");
        QTest::newRow("end") << QList<int>{Qt::Key_End} << -1;
        QTest::newRow("end, home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
        QTest::newRow("down, down, up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 2;
        QTest::newRow("right and left keep the row") << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Right} << 2;
    }
    void keysMoveAlongTheRows()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        auto w = 打开();
        const int rows = w->ListView1->model()->rowCount();
        const int wanted = row < 0 ? rows - 1 : row;
        点击行(*w, 1);
        w->ListView1->setFocus();
        for (const int key : keys)
            QTest::keyClick(w->ListView1, Qt::Key(key));
        QCOMPARE(w->ListView1->currentIndex().row(), wanted);
        QCOMPARE(w->ListView1->selectionModel()->selectedRows().value(0).row(), wanted);
        QCOMPARE(w->Label3->text(), w->ListView1->model()->index(wanted, 0).data().toString());
    }

    // The line numbers of a big sheet are found on a worker: they come in the column, right for
    // the last rule as for the first.
    void linesOfABigSheet()
    {
        QByteArray big;
        const int rules = 900000;  // 4.5 million characters
        big.reserve(rules * 5);
        for (int i = 0; i < rules; ++i)
            big += "ab{}\n";
        auto w = 打开(big);
        QAbstractItemModel* model = w->ListView1->model();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), rules, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(rules - 1, RuleListModel::行列).data().toInt(), rules, 30000);
        QCOMPARE(model->index(0, RuleListModel::行列).data().toInt(), 1);
        QCOMPARE(model->index(rules / 2, RuleListModel::行列).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("第 %1 行").arg(rules / 2 + 1));
    }

    // Deleting a filtered row, and undoing it: the list hears of that row alone, the other rows
    // keep their rules (their tags follow the table), the rule put back keeps its row.
    void editsUnderAFilter()
    {
        auto w = 打开();
        筛选(*w, QStringLiteral(".card"), 4);
        点击行(*w, 1);  // rule 2
        dialogs->questionAnswers.enqueue(platform::MessageResult::Yes);
        w->删除选中规则();
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：4 筛选出：3"));
        QCOMPARE(标签(w->ListView1), (QList<int>{1, 2, 4}));
        QCOMPARE(各行(w->ListView1)[1].上下文, QStringLiteral("@layer base > @supports (display: grid)"));
        QCOMPARE(各行(w->ListView1)[2].选择符, kLongSelector);
        w->撤销编辑();
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：5 筛选出：4"));
        QCOMPARE(标签(w->ListView1), (QList<int>{1, 2, 3, 5}));
        QCOMPARE(各行(w->ListView1)[1].上下文, QStringLiteral("@media (min-width: 768px)"));
        w->规则筛选框->clear();
        QCOMPARE(各行(w->ListView1)[3].选择符, QStringLiteral("h1"));
        QCOMPARE(标签(w->ListView1), (QList<int>{1, 2, 3, 4, 5}));
    }

    // The statistics: a colour's swatch lists the rules that use it; a rule the filter hides,
    // asked for from there, is shown with the filter cleared.
    void statisticsFilterAndShowRules()
    {
        auto w = 打开();
        QSignalSpy shown(w->统计页, &StatisticsTab::statisticsShown);
        w->SSTab1->setCurrentIndex(3);
        QVERIFY(shown.wait(10000));
        ColorPalette* palette = w->统计页->调色板;
        qsizetype swatch = -1;
        for (qsizetype i = 0; i < palette->swatchCount(); ++i) {
            if (palette->swatchValue(i) == QStringLiteral("#FFF"))
                swatch = i;
        }
        QVERIFY(swatch >= 0);
        QTest::mouseClick(palette, Qt::LeftButton, {}, palette->swatchRect(swatch).center());
        QCOMPARE(w->SSTab1->currentIndex(), 1);
        QCOMPARE(w->规则筛选框->text(), QStringLiteral("颜色:#FFF"));
        QTRY_COMPARE_WITH_TIMEOUT(w->Label2->text(), QStringLiteral("规则数：5 筛选出：2"), 10000);
        QCOMPARE(标签(w->ListView1), (QList<int>{1, 5}));

        w->转到规则(4);
        QCOMPARE(w->规则筛选框->text(), QString());
        QCOMPARE(w->Label2->text(), QStringLiteral("规则数：5"));
        QCOMPARE(w->ListView1->currentIndex().data(Qt::UserRole).toInt(), 4);
        QCOMPARE(w->Label3->text(), QStringLiteral("h1"));
    }

    // Dragging the splitter widens the list; the declaration list moves along with its edge.
    void splitterWidensTheList()
    {
        auto w = 打开();
        QWidget* bar = w->规则分隔条;
        QVERIFY(bar->isVisible());
        QVERIFY(qAbs(bar->geometry().left() - (w->ListView1->geometry().right() + 1)) <= 1);
        const int listWidth = w->ListView1->width();
        const int declarationsLeft = w->ListView2->x();
        const QPoint grip = bar->rect().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(120, 0)), bar->mapToGlobal(QPointF(grip + QPoint(120, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        // The bar has followed the pointer: it is over the grip again.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip);
        QVERIFY2(qAbs(w->ListView1->width() - (listWidth + 120)) <= 2, qPrintable(QString::number(w->ListView1->width())));
        QVERIFY(qAbs(w->ListView2->x() - (declarationsLeft + 120)) <= 2);
        QCOMPARE(w->规则筛选框->width(), w->ListView1->width());
        QVERIFY(qAbs(bar->geometry().left() - (w->ListView1->geometry().right() + 1)) <= 1);
        // Hidden with its tab.
        w->SSTab1->setCurrentIndex(0);
        QVERIFY(!bar->isVisible());
    }

    // RuleListFilter alone: one thread or several give the same rows; a condition of another
    // view joins the text's; a newer run ends the older one, whose rows never come.
    void filterRuns()
    {
        QString text;
        for (int i = 0; i < 60000; ++i)
            text += QStringLiteral(".r%1 { color: #%2; margin: %3px }\n").arg(i).arg(i % 4096, 3, 16, QLatin1Char('0')).arg(i % 7);
        auto sheet = std::make_shared<const css::Sheet>(css::parseStyleSheet(text));
        规则表 table;
        table.加入样式表(sheet);
        规则筛选 f = 解析筛选文字(QStringLiteral("3px"));
        const 规则筛选器 tester(f);
        const std::vector<qint32> one = RuleListFilter::筛选(table, tester, nullptr, 1);
        qsizetype threePx = 0;
        for (int i = 0; i < 60000; ++i)
            threePx += i % 7 == 3 ? 1 : 0;
        QCOMPARE(qsizetype(one.size()), threePx);
        QCOMPARE(RuleListFilter::筛选(table, tester, nullptr, 4), one);
        QCOMPARE(one.front(), 4);  // .r3

        f.附加.append({QStringLiteral("偶数"), [](const 规则表&, qsizetype e) { return e % 2 == 0; }});
        QVERIFY(f.收窄自(解析筛选文字(QStringLiteral("3px"))));
        QVERIFY(!解析筛选文字(QStringLiteral("3px")).收窄自(f));
        const std::vector<qint32> even = RuleListFilter::筛选(table, 规则筛选器(f), &one, 3);
        QCOMPARE(qsizetype(even.size()), std::count_if(one.begin(), one.end(), [](qint32 e) { return e % 2 == 0; }));

        RuleListFilter runner;
        QList<quint64> finished;
        QList<size_t> sizes;
        connect(&runner, &RuleListFilter::finished, this, [&](quint64 run, std::vector<qint32> rows) {
            finished.append(run);
            sizes.append(rows.size());
        });
        const quint64 first = runner.开始(table, 解析筛选文字(QStringLiteral("margin")));
        const quint64 second = runner.开始(table, 解析筛选文字(QStringLiteral("#FFF")));
        QVERIFY(second != first);
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
        QTest::qWait(50);
        QCOMPARE(finished, QList<quint64>{second});
        size_t white = 0;
        for (int i = 0; i < 60000; ++i)
            white += i % 4096 == 4095 ? 1 : 0;
        QCOMPARE(sizes.first(), white);
    }

    void measure()
    {
        const QString path = qEnvironmentVariable("QH_RULE_LIST_MEASURE");
        if (path.isEmpty())
            QSKIP("QH_RULE_LIST_MEASURE names no stylesheet to measure");
        {
            // The table of line starts the line column reads, made once per sheet.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QElapsedTimer t;
            t.start();
            行首表 lines(text);
            const qsizetype count = lines.行数();
            std::printf("line starts of %lld characters: %lld lines in %lld ms\n", qlonglong(text.size()),
                        qlonglong(count), t.elapsed());
        }
        auto w = 单文件窗口(path);
        w->resize(1400, 900);
        QElapsedTimer opening;
        opening.start();
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->正在加载() && w->Label2->text().startsWith(QStringLiteral("规则数：")), 600000);
        std::printf("%s: %s after %lld ms\n", qPrintable(path), qPrintable(w->Label2->text()), opening.elapsed());
        window_ready::看门狗 dog;
        QTest::qWait(1000);
        dog.重新计();
        w->SSTab1->setCurrentIndex(1);
        QTest::qWait(1000);
        std::printf("  分解规则 shown (lines and contexts of the visible rows): longest stall %lld ms\n", dog.最长停顿());
        const auto typeAndWait = [&](const QString& text) {
            // The rows a filtering gives go into the list in one reset.
            QSignalSpy reset(w->ListView1->model(), &QAbstractItemModel::modelReset);
            dog.重新计();
            QElapsedTimer t;
            t.start();
            w->规则筛选框->setText(text);
            const bool done = QTest::qWaitFor([&] { return !reset.isEmpty(); }, 600000);
            const qint64 ms = t.elapsed();
            QTest::qWait(100);
            std::printf("  filter \"%s\": %s in %lld ms, longest stall %lld ms%s\n", qPrintable(text),
                        qPrintable(w->Label2->text()), ms, dog.最长停顿(), done ? "" : " (not done)");
        };
        QString typed;
        for (const QChar c : QStringLiteral(".card-body")) {
            typed += c;
            typeAndWait(typed);
        }
        typeAndWait(QStringLiteral("e"));
        typeAndWait(QStringLiteral("rgba(0, 0, 0"));
        typeAndWait(QStringLiteral("zzzz-nothing"));
        typeAndWait(QStringLiteral("颜色:#fff"));
        dog.重新计();
        w->规则筛选框->clear();
        QTest::qWait(300);
        std::printf("  cleared: %s, longest stall %lld ms\n", qPrintable(w->Label2->text()), dog.最长停顿());
        // Scrolling the whole list through its columns.
        dog.重新计();
        w->ListView1->scrollToBottom();
        QTest::qWait(300);
        w->ListView1->scrollTo(w->ListView1->model()->index(w->ListView1->model()->rowCount() / 2, 3));
        QTest::qWait(300);
        std::printf("  scrolled: longest stall %lld ms\n", dog.最长停顿());
    }
};

QH_TEST_MAIN(TestRuleList)
#include "test_rule_list.moc"
