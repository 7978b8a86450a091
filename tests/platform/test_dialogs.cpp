// The real dialogs behind the seam, driven headless: Chinese buttons and labels through Qt's
// translations, captions shown whole, an address box wide enough for an address, and the
// "*.*" filter listing every file.
#include "widgets/desktop.h"
#include "platform/dialogs.h"
#include "platform/translations.h"
#include "widgets/qt_dialogs.h"
#include "tests/support/test_main.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Runs step on the modal dialog that the next call shows, then closes that dialog whatever
// step found, so that no test waits on a dialog.
template <typename Dialog>
void whenModalShows(std::function<void(Dialog*)> step)
{
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [step, attempt] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        step(dialog);
        dialog->reject();
    };
    QTimer::singleShot(0, *attempt);
}

void writeFile(const QTemporaryDir& dir, const QString& name)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The names the file dialog lists in its current folder, once it has read the folder.
QStringList listedNames(QFileDialog* dialog, int atLeast)
{
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr)
        return {};
    QStringList names;
    // A folder that never fills shows up as a wrong list in the test.
    [[maybe_unused]] const bool filled = QTest::qWaitFor(
        [&] {
            names.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                names << view->model()->index(row, 0, root).data().toString();
            return names.size() >= atLeast;
        },
        5000);
    names.sort();
    return names;
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(platform::loadChineseTranslations());
        platform::useQtDialogs();
    }

    void standardButtonsSpeakChinese()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                             | QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));

        QStringList buttons;
        whenModalShows<QMessageBox>([&buttons](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
        });
        QVERIFY(!platform::askYesNo(nullptr, QStringLiteral("确定要清空吗？")));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
    }

    // The box of a short message is wide enough for its whole caption beside the window
    // manager's icon and buttons.
    void captionShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("OK! of the address list") << QStringLiteral("OK!") << int(platform::MessageIcon::Information);
        QTest::newRow("system information") << QStringLiteral("此时系统信息不可用") << int(platform::MessageIcon::None);
    }
    void captionShownWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, icon);
        int width = 0;
        int needed = 0;
        QString caption;
        whenModalShows<QMessageBox>([&](QMessageBox* box) {
            caption = box->windowTitle();
            QFont font = QApplication::font("QMdiSubWindowTitleBar");
            font.setBold(true);
            // The caption, the window's icon and three buttons.
            needed = QFontMetrics(font).horizontalAdvance(caption)
                + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
            width = box->width();
        });
        platform::showMessage(nullptr, text, platform::MessageIcon(icon));
        QCOMPARE(caption, QStringLiteral("青禾样式工坊"));
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void addressBoxFitsALongAddress()
    {
        const QString address = QStringLiteral("https://www.example.com/assets/css/theme/main.min.css?v=20240101");
        int shown = 0;
        int needed = 0;
        QString prompt;
        whenModalShows<QInputDialog>([&](QInputDialog* dialog) {
            prompt = dialog->labelText();
            auto* edit = dialog->findChild<QLineEdit*>();
            needed = edit->fontMetrics().horizontalAdvance(address);
            shown = edit->width();
        });
        QCOMPARE(platform::dialogs().input(nullptr, QStringLiteral("请输入网址:"), {}, {}), std::nullopt);
        QCOMPARE(prompt, QStringLiteral("请输入网址:"));
        QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown).arg(needed)));
    }

    // Qt's own dialog, in Chinese; "*.*" lists files without an extension too, "*.css" only
    // the stylesheets.
    void openDialogFilters()
    {
        QTemporaryDir dir;
        writeFile(dir, QStringLiteral("a.css"));
        writeFile(dir, QStringLiteral("README"));
        writeFile(dir, QStringLiteral("notes.txt"));
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QStringList filters;
        QString lookIn;
        QStringList everything;
        QStringList stylesheets;
        whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            lookIn = dialog->labelText(QFileDialog::LookIn);
            stylesheets = listedNames(dialog, 1);
            dialog->selectNameFilter(filters.value(1));
            everything = listedNames(dialog, 3);
        });
        const QString chosen = platform::dialogs().openFile(nullptr, QStringLiteral("*.css|*.css|*.*|*.*"));
        QDir::setCurrent(oldCurrent);
        QVERIFY(chosen.isEmpty());
        QCOMPARE(filters, (QStringList{QStringLiteral("*.css (*.css)"), QStringLiteral("*.* (*)")}));
        QCOMPARE(lookIn, QStringLiteral("查找范围："));
        QCOMPARE(stylesheets, QStringList{QStringLiteral("a.css")});
        QCOMPARE(everything, (QStringList{QStringLiteral("README"), QStringLiteral("a.css"), QStringLiteral("notes.txt")}));
    }
};

QH_TEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
