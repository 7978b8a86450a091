// The about box: title, version, embossing, contact lines, links, the mail link and the
// system-information button.
#include "about/contact_links.h"
#include "about/frm_about.h"
#include "widgets/desktop.h"
#include "platform/settings.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_main.h"
#include "tests/support/user_settings.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void enter(QWidget* widget)
{
    // The event carries the same point three times: relative to the widget, to its window and to
    // the screen. It is sent directly, so the tests need no real pointer over the label.
    QEnterEvent event(widget->rect().center(), widget->mapTo(widget->window(), widget->rect().center()),
                      widget->mapToGlobal(widget->rect().center()));
    QApplication::sendEvent(widget, &event);
}

}  // namespace

// Each test builds its own dialog and reads its labels and buttons directly. Clicks that would
// leave the program end up in the fakes, whose lists of opened addresses, started programs and
// shown messages are then compared.
class TestAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this before every test function and every data row, so an address or telephone
    // written by one test does not reach the next.
    void init() { clearSettings(); }

    void captionAndVersion()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于『青禾样式工坊』 "));
        // QH_VERSION is a string literal, joined to the one before it at compile time.
        QCOMPARE(about.lblVersion->text(), QStringLiteral("版本 " QH_VERSION));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("青禾样式工坊"));
        QCOMPARE(about.cmdSysInfo->text(), QStringLiteral("系统信息(&S)..."));
        QCOMPARE(about.Label4->toolTip(), QStringLiteral("给软件作者写邮件"));
        QCOMPARE(about.Label2->toolTip(), QStringLiteral("访问支持网站"));
        QVERIFY(about.Label2->text().startsWith(QStringLiteral("青禾软件园：")));
        QVERIFY(about.Label7->text().startsWith(QStringLiteral("青禾网：")));
        // isVisibleTo answers as if the dialog were on screen. isVisible would be false for every
        // label here, as show() has not been called yet.
        QVERIFY(!about.Line2->isVisibleTo(&about));
        about.show();
        about.cmdOK->click();
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void embossing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("effect");
        // The offsets are in pixels, with y growing downwards: (1, 1) is one to the right and one
        // down. The sunken row swaps the two offsets of the raised one.
        QTest::addColumn<QPoint>("shadow");     // L2 relative to L1
        QTest::addColumn<QPoint>("highlight");  // L3 relative to L1
        QTest::newRow("raised") << "青禾样式工坊" << 1 << QPoint(1, 1) << QPoint(-1, -1);
        QTest::newRow("sunken") << "青禾样式工坊" << 2 << QPoint(-1, -1) << QPoint(1, 1);
        QTest::newRow("longer title") << "青禾样式工坊专业增强版本" << 1 << QPoint(1, 1) << QPoint(-1, -1);
    }
    void embossing()
    {
        QFETCH(QString, text);
        QFETCH(int, effect);
        QFETCH(QPoint, shadow);
        QFETCH(QPoint, highlight);
        frmAbout about;
        about.show();
        const int before = about.lblTitle->width();
        about.lblTitle->move(100, 20);
        about.FormLabelCaptionEmbossed(about.lblTitle, about.Label8, about.Label9, text, effect,
                                       QColor(0, 0, 128), 1);
        // Text and size must agree on all three labels, or the shadow and the highlight would not
        // follow the title's letters.
        for (QLabel* label : {about.lblTitle, about.Label8, about.Label9}) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->size(), about.lblTitle->size());
            QVERIFY(label->isVisible());
        }
        // The first two rows use a title of 6 characters, which need not widen the label. Only the
        // one of 12 characters has to.
        if (text.size() > 6)
            QVERIFY(about.lblTitle->width() > before);
        // Differences are compared, so the check holds wherever the title stands after the call.
        QCOMPARE(about.Label8->pos() - about.lblTitle->pos(), shadow);
        QCOMPARE(about.Label9->pos() - about.lblTitle->pos(), highlight);
        // The title takes the colour passed in, while the two copies keep a fixed grey and white.
        QCOMPARE(about.lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QCOMPARE(about.Label8->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        QCOMPARE(about.Label9->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }

    void otherEffectLeavesTheCopiesInPlace()
    {
        frmAbout about;
        // The two positions differ from each other and from the title's neighbourhood of one
        // pixel, so a copy that was moved or swapped would show. Effect 3 is neither of the two
        // used in embossing.
        about.Label8->move(5, 6);
        about.Label9->move(7, 8);
        about.FormLabelCaptionEmbossed(about.lblTitle, about.Label8, about.Label9, QString(), 3, Qt::black, 1);
        QCOMPARE(about.Label8->pos(), QPoint(5, 6));
        QCOMPARE(about.Label9->pos(), QPoint(7, 8));
        QCOMPARE(about.Label8->text(), about.lblTitle->text());  // empty text: L1's caption
    }

    void hoverUnderline()
    {
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        enter(about.Label2);
        QVERIFY(about.Line2->isVisible());
        // The line starts at the label's left edge, is as wide as the label and lies directly
        // under it: its y is the label's y plus the label's height.
        QCOMPARE(about.Line2->geometry().left(), about.Label2->x());
        QCOMPARE(about.Line2->y(), about.Label2->y() + about.Label2->height());
        QCOMPARE(about.Line2->width(), about.Label2->width());
        // No leave event and no move over the dialog come in between, so entering a second link
        // must by itself bring the line over from the first.
        enter(about.Label4);  // straight onto the next link
        QCOMPARE(about.Line2->y(), about.Label4->y() + about.Label4->height());
        QCOMPARE(about.Line2->width(), about.Label4->width());
        QTest::mouseMove(&about, QPoint(2, 2));
        // This event goes straight to the dialog, so hiding the line does not depend on whether
        // the platform delivers the pointer move above.
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), about.mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&about, &move);
        QVERIFY(!about.Line2->isVisible());
    }

    void linksOpenTheConfiguredAddresses()
    {
        FakeDialogs dialogs;
        FakeDesktop desktop;
        // The address is stored before the dialog exists, so the test holds whether it is read on
        // building or on the click. Nothing is stored for Label7, whose default host is checked
        // below.
        platform::writeSetting(QStringLiteral("支持网站"), QStringLiteral("https://support.example.org/帮助"), contact::kGroup);
        frmAbout about;
        about.show();
        click(about.Label2);
        click(about.Label7);
        QCOMPARE(desktop.opened.size(), 2);
        QCOMPARE(desktop.opened[0], QUrl(QStringLiteral("https://support.example.org/帮助")));
        QCOMPARE(desktop.opened[1].host(), QStringLiteral("www.example.net"));
        // No handler for the address: nothing is shown.
        desktop.accept = false;
        click(about.Label2);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void feedbackMailIsEncoded()
    {
        FakeDialogs dialogs;
        FakeDesktop desktop;
        platform::writeSetting(QStringLiteral("抄送邮箱"), QStringLiteral("a&b@example.com"), contact::kGroup);
        frmAbout about;
        about.show();
        click(about.Label4);
        QCOMPARE(desktop.opened.size(), 1);
        const QUrl link = desktop.opened.constFirst();
        QVERIFY(link.isValid());
        QCOMPARE(link.scheme(), QStringLiteral("mailto"));
        QCOMPARE(link.path(), QStringLiteral("feedback@example.com"));
        const QByteArray encoded = link.toEncoded();
        // Spaces have to become %20. A plus sign would not do, because mail programs take it
        // literally in a mailto link.
        QVERIFY(!encoded.contains(' '));
        QVERIFY(encoded.contains("%20"));
        const QUrlQuery query(link);
        // The query is split into fields first and decoded afterwards, so an encoded ampersand
        // comes back as part of the address.
        QCOMPARE(query.queryItemValue(QStringLiteral("cc"), QUrl::FullyDecoded), QStringLiteral("a&b@example.com"));
        QCOMPARE(query.queryItemValue(QStringLiteral("bcc"), QUrl::FullyDecoded), contact::密送邮箱());
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("我要对[青禾样式工坊]提建议"));
        const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        QCOMPARE(body, contact::建议邮件正文());
        QVERIFY(body.startsWith(QStringLiteral("软件名称：青禾样式工坊 姓名：          ")
                                + QStringLiteral(" Email：           ")));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void contactLines()
    {
        {
            // The block ends the first dialog, built on defaults alone, before the settings change
            // for the second.
            frmAbout about;
            QVERIFY(about.Label1->isVisibleTo(&about));
            QVERIFY(!about.Label3->isVisibleTo(&about));  // no telephone configured
            QVERIFY(!about.Label5->isVisibleTo(&about));
            // Any label that shows an "@" must also contain "example.", which keeps other mail
            // addresses out of the defaults.
            for (QLabel* label : about.findChildren<QLabel*>()) {
                QVERIFY2(!label->text().contains(QStringLiteral("@")) || label->text().contains(QStringLiteral("example.")),
                         qPrintable(label->text()));
            }
        }
        platform::writeSetting(QStringLiteral("电话"), QStringLiteral("电话：000-0000"), contact::kGroup);
        // An empty value is not the same as an absent one: with nothing stored Label2 has its
        // default text, as captionAndVersion checks, while an empty string hides it.
        platform::writeSetting(QStringLiteral("支持网站"), QString(), contact::kGroup);
        frmAbout about;
        QVERIFY(about.Label3->isVisibleTo(&about));
        QCOMPARE(about.Label3->text(), QStringLiteral("电话：000-0000"));
        QVERIFY(!about.Label2->isVisibleTo(&about));
        QVERIFY(about.Label3->y() > about.Label1->y());
    }

    void systemInformation()
    {
        FakeDialogs dialogs;
        FakeDesktop desktop;
        QTemporaryDir bin;
        const QByteArray oldPath = qgetenv("PATH");
        // With an empty directory as the whole search path, no tool installed on the machine can
        // be found, and the first click must end in the message.
        qputenv("PATH", bin.path().toUtf8());
        frmAbout about;
        about.cmdSysInfo->click();
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("此时系统信息不可用")});
        QCOMPARE(dialogs.messages.constFirst().buttons, platform::MessageButtons::Ok);
        QVERIFY(desktop.started.isEmpty());

        // The second name of the list is used, so the search has to go on past the first, which is
        // not in the directory.
        const QString tool = bin.path() + u'/' + frmAbout::系统信息程序().at(1);
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        // A newly written file normally lacks the execute permission, without which it would not
        // count as a program.
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        about.cmdSysInfo->click();
        QCOMPARE(desktop.started, QStringList{tool});
        // Still the one message from the first click: a successful start shows nothing.
        QCOMPARE(dialogs.messages.size(), 1);

        desktop.accept = false;  // found but it would not start
        about.cmdSysInfo->click();
        QCOMPARE(dialogs.messages.size(), 2);
        qputenv("PATH", oldPath);
    }
};

QH_TEST_MAIN(TestAbout)
#include "test_about.moc"
