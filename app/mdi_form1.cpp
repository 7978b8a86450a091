#include "app/mdi_form1.h"

#include "platform/application.h"

#include <QMdiArea>

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MDIForm1"));
    setCentralWidget(mdiArea_);
    setWindowTitle(platform::应用程序标题 + QStringLiteral(" V") + QString::number(platform::kVersionMajor)
                   + QLatin1Char('.') + QString::number(platform::kVersionMinor));
}

MDIForm1::~MDIForm1() = default;
