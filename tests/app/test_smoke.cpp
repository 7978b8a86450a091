// The frame comes up headless with its caption.
#include "app/mdi_form1.h"
#include "tests/support/test_main.h"

class TestSmoke : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frameCaption()
    {
        MDIForm1 frame;
        QCOMPARE(frame.windowTitle(), QStringLiteral("青禾样式工坊 V%1.%2").arg(QH_VERSION_MAJOR).arg(QH_VERSION_MINOR));
    }
};

QH_TEST_MAIN(TestSmoke)
#include "test_smoke.moc"
