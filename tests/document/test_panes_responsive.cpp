// The document window stays responsive with a big sheet: while a 16 MB sheet is shown, its
// tabs are switched and its panes scrolled, the event loop keeps turning (a watchdog timer
// fires at least once a second: a bound only a freeze breaks). Closing the window gives the
// memory back.
//
// With QH_PANES_MEASURE set to a list of stylesheet paths (separated by ':'), the test also
// prints, for each, what the user waits for: from the open command until the visible tab is
// painted and the main thread has been quiet (no event over 50 ms) for 500 ms, the longest
// stall once the rule list is filled, the same for switching to each tab, and the resident
// memory after the window is closed. Nothing is asserted about these times.
#include "bench/window_ready.h"
#include "document/form_sin_file.h"
#include "document/preview_browser.h"
#include "platform/application.h"
#include "platform/data_folder.h"
#include "platform/program_values.h"
#include "store/module_database.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/resident_memory.h"
#include "tests/support/single_file_window.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

namespace {

using window_ready::看门狗;
using window_ready::绘制记录;
using window_ready::等到安静;

QByteArray 生成样式表(qint64 bytes)
{
    QByteArray css;
    css.reserve(bytes + 256);
    for (int i = 0; css.size() < bytes; ++i) {
        css += "/* 第" + QByteArray::number(i) + "条 */\n.c" + QByteArray::number(i)
               + " > a:hover, #i" + QByteArray::number(i % 977) + " {\n  color: #"
               + QByteArray::number(i % 4096, 16) + ";\n  margin: 0 " + QByteArray::number(i % 13)
               + "px;\n  background: url(\"img/" + QByteArray::number(i % 101) + ".png\") no-repeat;\n}\n";
    }
    return css;
}

}  // namespace

class TestPanesResponsive : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeDialogs> dialogs;

    std::unique_ptr<FormSinFile> 新窗口(const QString& path)
    {
        auto w = 单文件窗口(path);
        w->resize(1200, 800);
        return w;
    }

    struct 测量 {
        qint64 打开 = -1, 打开后最长停顿 = -1;
        qint64 切换[4] = {-1, -1, -1, -1}, 切换最长停顿[4] = {-1, -1, -1, -1};  // [3]: 现内容 again
        qint64 滚动最长停顿 = -1;
        qint64 行间距 = -1, 查找 = -1, 保存 = -1;  // the click, start to end
        qint64 查找最长停顿 = -1;
        bool 查找结果对 = false;
        double 打开前内存 = 0, 打开后内存 = 0, 关闭后内存 = 0;
    };

    // A find of a text that occurs once, near the end of the old-text pane (the comment of a late
    // rule of the generated sheet, or the last line of another file), selects what the
    // document's own find selects.
    bool 查找结果与文档相同(FormSinFile& w)
    {
        const QTextDocument* doc = w.RtbOld->document();
        QString what = doc->findBlockByNumber(doc->blockCount() - 3).text();
        if (const qsizetype at = what.indexOf(u'第'); at >= 0)
            what = what.mid(at, what.indexOf(u'条', at) + 1 - at);
        what = what.left(40);
        if (what.isEmpty())
            return true;
        const QTextCursor expected = doc->find(what, 0);
        QTextCursor caret = w.RtbOld->textCursor();
        caret.setPosition(0);
        w.RtbOld->setTextCursor(caret);
        w.Text3->setText(what);
        w.Command6->click();
        if (!QTest::qWaitFor([&] { return w.RtbOld->textCursor().hasSelection(); }, 600000))
            return false;
        return w.RtbOld->textCursor().selectionStart() == expected.selectionStart()
               && w.RtbOld->textCursor().selectionEnd() == expected.selectionEnd();
    }

    // Opens the file, shows it, switches through the tabs and scrolls; the figures on the way.
    测量 走一遍(const QString& path)
    {
        测量 m;
        m.打开前内存 = 常驻内存MB();
        看门狗 dog;
        {
            const qint64 start = dog.now();
            auto w = 新窗口(path);
            qint64 filled = -1;
            connect(w.get(), &FormSinFile::ruleListFilled, this, [&] { filled = dog.now(); });
            绘制记录 oldPaint(w->RtbOld->viewport(), dog);
            绘制记录 listPaint(w->ListView1->viewport(), dog);
            绘制记录 newPaint(w->RtbNew->viewport(), dog);
            w->show();  // the load runs here, as when the frame shows a new window
            dog.重新计();
            m.打开 = 等到安静(dog, start, [&] { return oldPaint.最后绘制; });
            m.打开后最长停顿 = dog.最长停顿();
            Q_UNUSED(filled);

            const int order[] = {2, 1, 0, 2};
            for (int step = 0; step < 4; ++step) {
                const int tab = order[step];
                const int slot = step == 3 ? 3 : tab;
                绘制记录* paint = tab == 0 ? &oldPaint : tab == 1 ? &listPaint : &newPaint;
                QPlainTextEdit* pane = tab == 0 ? w->RtbOld : tab == 2 ? w->RtbNew : nullptr;
                dog.重新计();
                const qint64 t = dog.now();
                paint->最后绘制 = -1;
                w->SSTab1->setCurrentIndex(tab);
                m.切换[slot] = 等到安静(dog, t, [&] {
                    return pane == nullptr || pane->isEnabled() ? paint->最后绘制 : -1;
                });
                m.切换最长停顿[slot] = dog.最长停顿();
            }
            // Scrolling through the pane: to the end, to the middle, page by page.
            dog.重新计();
            QScrollBar* bar = w->RtbNew->verticalScrollBar();
            bar->setValue(bar->maximum());
            QTest::qWait(50);
            bar->setValue(bar->maximum() / 2);
            for (int i = 0; i < 20; ++i) {
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                QTest::qWait(10);
            }
            w->SSTab1->setCurrentIndex(0);
            QScrollBar* oldBar = w->RtbOld->verticalScrollBar();
            oldBar->setValue(oldBar->maximum());
            QTest::qWait(200);
            m.滚动最长停顿 = dog.最长停顿();
            m.打开后内存 = 常驻内存MB();
            // The tools of tab 0 on the whole text: line spacing, a find that runs to the end,
            // and 保存 with nothing edited.
            QElapsedTimer click;
            click.start();
            w->Command2->click();
            m.行间距 = click.restart();
            // The find runs to the end, in slices for a big text: until its message is there.
            w->Text3->setText(QStringLiteral("no such text anywhere"));
            const qsizetype shown = dialogs->messages.size();
            dog.重新计();
            click.restart();
            w->Command6->click();
            const bool told = QTest::qWaitFor([&] { return dialogs->messages.size() > shown; }, 600000);
            m.查找 = told ? click.restart() : -1;
            m.查找最长停顿 = dog.最长停顿();
            m.查找结果对 = 查找结果与文档相同(*w);
            click.restart();
            w->Command7->click();  // the question is answered No
            m.保存 = click.elapsed();
        }
        // Closed: the deferred release runs on the event loop.
        QTest::qWait(300);
        m.关闭后内存 = 常驻内存MB();
        return m;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        数据库路径 = platform::dataFilePath(QStringLiteral("qhd.dll"));
        QVERIFY(准备数据库文件(数据库路径));
        // The window program's allocator set-up.
        if (qEnvironmentVariableIsEmpty("QH_NO_TUNE"))
            platform::tuneMemoryAllocator();
        // The web engine, which a window reading a big file starts for its preview, stays for
        // the process: it is there before the memory is first measured.
        html::PreviewBrowser preview;
        preview.预备();
    }
    void init() { dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { dialogs.reset(); }

    // The event loop keeps turning while a 16 MB sheet is shown, its tabs switched and its panes
    // scrolled; after the window is closed the memory goes back.
    void bigSheetKeepsTheWindowResponsive()
    {
        const QString path = dir.filePath(QStringLiteral("big.css"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(生成样式表(16 << 20));
        }
        const 测量 m = 走一遍(path);
        std::printf("16 MB: open %lld ms, stall %lld; tabs 2:%lld(%lld) 1:%lld(%lld) 0:%lld(%lld); "
                    "scroll stall %lld; RSS %.0f -> %.0f -> %.0f MB\n",
                    m.打开, m.打开后最长停顿, m.切换[2], m.切换最长停顿[2], m.切换[1], m.切换最长停顿[1],
                    m.切换[0], m.切换最长停顿[0], m.滚动最长停顿, m.打开前内存, m.打开后内存, m.关闭后内存);
        QVERIFY(m.打开 >= 0);
        for (int tab = 0; tab < 4; ++tab)
            QVERIFY2(m.切换[tab] >= 0, qPrintable(QString::number(tab)));
        QVERIFY2(m.打开后最长停顿 < 1000, qPrintable(QString::number(m.打开后最长停顿)));
        for (int tab = 0; tab < 4; ++tab)
            QVERIFY2(m.切换最长停顿[tab] < 1000, qPrintable(QString::number(m.切换最长停顿[tab])));
        QVERIFY2(m.滚动最长停顿 < 1000, qPrintable(QString::number(m.滚动最长停顿)));
        QVERIFY(m.查找 >= 0);
        QVERIFY2(m.查找最长停顿 < 1000, qPrintable(QString::number(m.查找最长停顿)));
        QVERIFY(m.查找结果对);
        // Most of what the window took is given back (the text alone was 32 MB in memory).
        QVERIFY2(m.关闭后内存 - m.打开前内存 < (m.打开后内存 - m.打开前内存) / 2,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(m.打开前内存).arg(m.打开后内存).arg(m.关闭后内存)));
    }

    void measure()
    {
        const QString files = qEnvironmentVariable("QH_PANES_MEASURE");
        if (files.isEmpty())
            QSKIP("QH_PANES_MEASURE names no files to measure");
        for (const QString& path : files.split(u':', Qt::SkipEmptyParts)) {
            const 测量 m = 走一遍(path);
            std::printf("%s (%.1f MB): open→painted+quiet %lld ms, longest stall after %lld ms | "
                        "现内容 %lld ms (stall %lld) | 分解规则 %lld ms (stall %lld) | 原内容 %lld ms (stall %lld) | "
                        "现内容 again %lld ms (stall %lld) | "
                        "scroll stall %lld ms | 调整行间距 %lld ms, 查找 to the end %lld ms (stall %lld)%s | "
                        "RSS before %.0f, open %.0f, after close %.0f MB\n",
                        qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size() / 1048576.0,
                        m.打开, m.打开后最长停顿, m.切换[2], m.切换最长停顿[2], m.切换[1],
                        m.切换最长停顿[1], m.切换[0], m.切换最长停顿[0], m.切换[3], m.切换最长停顿[3],
                        m.滚动最长停顿, m.行间距, m.查找, m.查找最长停顿, m.查找结果对 ? "" : " WRONG MATCH", m.打开前内存,
                        m.打开后内存, m.关闭后内存);
            std::fflush(stdout);
        }
    }
};

QH_TEST_MAIN(TestPanesResponsive)
#include "test_panes_responsive.moc"
