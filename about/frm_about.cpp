/*
 * Builds the fixed-size about box from positions given in twips and makes three of its labels act
 * as links. The constructor creates the widgets with the contact texts, then calls Form_Load,
 * which needs all the labels to exist: it sets title and version and stacks the contact lines.
 * Events of the link labels pass through eventFilter, which puts the one shared underline, Line2,
 * beneath the label under the pointer and opens the target on a left click. mouseMoveEvent hides
 * that underline again.
 */
#include "about/frm_about.h"

#include "about/contact_links.h"
#include "data/program_identity.h"
#include "platform/application.h"
#include "widgets/desktop.h"
#include "platform/dialogs.h"
#include "widgets/twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Changes the text colour alone: the label's palette is copied, altered in one role and set back,
// so its other colours stay.
void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QFrame* makeLine(QWidget* parent, const char* name, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::NoFrame);
    // The line is nothing but its filled background; without this the colour set below would not
    // be painted.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Comes before the layout, because the separator lines and the centring in Form_Load read
    // width(). At 15 twips a pixel the box measures 455 by 266 pixels.
    setFixedSize(twipsX(6825), twipsY(3990));
    // Without tracking, mouseMoveEvent would arrive only while a button is held, and the underline
    // would stay after the pointer left a link.
    setMouseTracking(true);
    const QIcon icon = 程序图标();
    setWindowIcon(icon);

    // The program's icon beside the title.
    picIcon = makeLabel(this, "picIcon");
    // One vertical measure serves for both sides, so the icon stays square even if the two scales
    // differ.
    const int iconSize = twipsY(720);
    picIcon->setPixmap(icon.pixmap(iconSize, iconSize));
    picIcon->setGeometry(twipsX(240), twipsY(240), iconSize, iconSize);

    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("LiSu"), QStringLiteral("隶书"), QStringLiteral("STLiti"),
                           QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC")});
    titleFont.setPointSizeF(21.75);
    // The texts here are placeholders that Form_Load replaces. Later siblings lie on top, so
    // lblTitle is created last, above its two copies.
    Label9 = makeLabel(this, "Label9", QStringLiteral("应用程序标题"));
    Label8 = makeLabel(this, "Label8", QStringLiteral("应用程序标题"));
    lblTitle = makeLabel(this, "lblTitle", QStringLiteral("应用程序标题"));
    for (QLabel* label : {lblTitle, Label8, Label9}) {
        label->setFont(titleFont);
        label->setAlignment(Qt::AlignCenter);
    }

    lblVersion = makeLabel(this, "lblVersion");
    lblVersion->setAlignment(Qt::AlignCenter);

    Label1 = makeLabel(this, "Label1", contact::作者署名());
    Label3 = makeLabel(this, "Label3", contact::电话文字());
    Label5 = makeLabel(this, "Label5", contact::即时通讯文字());
    Label6 = makeLabel(this, "Label6", contact::其他联系文字());
    Label4 = makeLabel(this, "Label4", contact::邮箱文字());
    Label4->setToolTip(QStringLiteral("给软件作者写邮件"));
    const QString support = contact::支持网站网址();
    // The prefix is added only to an existing address; a prefix alone would count as text, and
    // 排列联系方式 would show the line.
    Label2 = makeLabel(this, "Label2", support.isEmpty() ? QString() : QStringLiteral("青禾软件园：") + support);
    Label2->setToolTip(QStringLiteral("访问支持网站"));
    const QString second = contact::第二网站网址();
    Label7 = makeLabel(this, "Label7", second.isEmpty() ? QString() : QStringLiteral("青禾网：") + second);
    for (QLabel* link : {Label2, Label4, Label7}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    Line2 = makeLine(this, "Line2", QColor(255, 0, 0));
    Line2->hide();
    QFrame* gray = makeLine(this, "Line1", QColor(128, 128, 128));
    // The box is narrower than 7455 twips, so width() decides and the line runs to the right edge.
    // The white line starts just below the gray one, which makes the pair look engraved.
    gray->setGeometry(twipsX(30), twipsY(3240), std::min(width(), twipsX(7455)) - twipsX(30), 1);
    QFrame* white = makeLine(this, "Line1b", QColor(255, 255, 255));
    white->setGeometry(twipsX(45), twipsY(3255), std::min(width(), twipsX(7455)) - twipsX(45), 2);

    cmdSysInfo = new QPushButton(QStringLiteral("系统信息(&S)..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // With auto-default on, this button would take over from cmdOK as the default while it has the
    // focus.
    cmdSysInfo->setAutoDefault(false);
    cmdSysInfo->setGeometry(twipsX(3780), twipsY(3420), twipsX(1380), twipsY(375));
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(twipsX(5340), twipsY(3420), twipsX(1260), twipsY(375));
    // The OK button is the cancel button too: Escape closes the box as QDialog does.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    Form_Load();

    // Centres on the area left free by panels: for 1920 by 1040 pixels and a box of 455 by 266,
    // the corner goes to (959 - 227, 519 - 132) = (732, 387). Without a screen the position is
    // left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

int frmAbout::twipsX(int twips) const
{
    return twips::缇转像素X(*this, twips);
}

int frmAbout::twipsY(int twips) const
{
    return twips::缇转像素Y(*this, twips);
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("关于『") + platform::应用程序标题 + QStringLiteral("』 "));
    lblVersion->setText(QStringLiteral("版本 %1.%2.%3")
                            .arg(platform::kVersionMajor)
                            .arg(platform::kVersionMinor)
                            .arg(platform::kVersionRevision));
    // The width must fit the new text before it is used for centring.
    lblVersion->adjustSize();
    lblVersion->move((width() - lblVersion->width()) / 2, twipsY(840));

    lblTitle->setText(platform::应用程序标题);
    lblTitle->adjustSize();
    // The title must be in place before the next call, which positions the two copies relative to
    // it.
    lblTitle->move((width() - lblTitle->width()) / 2, twipsY(200));
    FormLabelCaptionEmbossed(lblTitle, Label8, Label9, platform::应用程序标题, 1, QColor(0, 0, 128), 1);

    排列联系方式();
}

// The contact lines stand one under the other; a line without text is not shown.
void frmAbout::排列联系方式()
{
    int y = twipsY(1230);
    for (QLabel* line : {Label1, Label3, Label5, Label6, Label4, Label2, Label7}) {
        line->setVisible(!line->text().trimmed().isEmpty());
        // The constructor runs this before the dialog is shown, when isVisible() would be false
        // for every label; isVisibleTo asks whether the label would appear along with the dialog.
        // Skipped lines do not advance y, so no gaps arise: if only Label1 and Label4 have text,
        // they stand at 1230 and 1500 twips.
        if (!line->isVisibleTo(this))
            continue;
        line->adjustSize();
        line->move(twipsX(420), y);
        y += twipsY(270);
    }
}

void frmAbout::FormLabelCaptionEmbossed(QLabel* L1, QLabel* L2, QLabel* L3, const QString& label_text,
                                        int label_effect, const QColor& label_forecolor, qint16 label_depth)
{
    L1->hide();
    L2->hide();
    L3->hide();
    // An empty label_text keeps the text L1 already has.
    const QString text = label_text.isEmpty() ? L1->text() : label_text;
    for (QLabel* label : {L1, L2, L3})
        label->setText(text);
    L1->adjustSize();

    // The labels overlap almost entirely, so a filled background would cover the copies beneath.
    L1->setAutoFillBackground(false);
    setTextColour(L1, label_forecolor);
    for (QLabel* copy : {L2, L3}) {
        // Equal sizes make the offset between the labels the offset between their letters.
        copy->resize(L1->size());
        copy->setAutoFillBackground(L1->autoFillBackground());
    }
    setTextColour(L2, QColor(128, 128, 128));
    setTextColour(L3, QColor(255, 255, 255));

    const QPoint offset(label_depth, label_depth);
    // With depth 1 and L1 at (100, 13), effect 1 puts the gray copy at (101, 14) and the white one
    // at (99, 12).
    if (label_effect == 1) {
        L2->move(L1->pos() + offset);
        L3->move(L1->pos() - offset);
    } else if (label_effect == 2) {
        L2->move(L1->pos() - offset);
        L3->move(L1->pos() + offset);
    }

    L1->show();
    L2->show();
    L3->show();
    L1->raise();
}

void frmAbout::模拟网址下划线(QLabel* label)
{
    if (!label)
        return;
    // The label's coordinates can be used directly because Line2 has the same parent, the dialog.
    Line2->setGeometry(label->x(), label->y() + label->height(), label->width(), 1);
    Line2->show();
    Line2->raise();
}

const QStringList& frmAbout::系统信息程序()
{
    static const QStringList programs{QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor"),
                                      QStringLiteral("ksysguard"), QStringLiteral("plasma-systemmonitor"),
                                      QStringLiteral("xfce4-taskmanager"), QStringLiteral("lshw-gtk")};
    return programs;
}

void frmAbout::StartSysInfo()
{
    const QString program = platform::findProgramOnPath(系统信息程序());
    // Only the program found is tried; if it fails to start, the message appears just as when none
    // is found.
    if (!program.isEmpty() && platform::startProgram(program))
        return;
    platform::showMessage(this, QStringLiteral("此时系统信息不可用"), platform::MessageIcon::None);
}

bool frmAbout::是链接(const QObject* object) const
{
    // Compares pointers only, so the null that childAt returns over bare dialog is simply not a
    // link.
    return object == Label2 || object == Label4 || object == Label7;
}

void frmAbout::链接单击(QLabel* label)
{
    // Targets are read from the settings again, since the label texts carry a prefix or may be
    // worded freely.
    if (label == Label2)
        新窗口打开网址(contact::支持网站网址());
    else if (label == Label7)
        新窗口打开网址(contact::第二网站网址());
    else if (label == Label4)
        写建议邮件(this);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (是链接(watched)) {
        auto* label = static_cast<QLabel*>(watched);
        // These events are not consumed; they go on to the base class below.
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            模拟网址下划线(label);
        } else if (event->type() == QEvent::MouseButtonRelease
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
                   && label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // A release outside the label, after dragging off it, does not get here, so a click
            // can still be abandoned.
            链接单击(label);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Moving over the bare dialog takes the underline away.
void frmAbout::mouseMoveEvent(QMouseEvent* event)
{
    // A label can pass an ignored move on to the dialog, so the pointer may be over a link here;
    // the underline then stays.
    if (!是链接(childAt(event->position().toPoint())))
        Line2->hide();
    QDialog::mouseMoveEvent(event);
}
