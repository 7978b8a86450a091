#include "document/page_progress.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace {

// Pixels between the line and the window's edges.
constexpr int kMargin = 6;
constexpr int kBarWidth = 160;
// The seconds waited are told once a second.
constexpr auto kTick = std::chrono::milliseconds(1000);

QString seconds(std::chrono::milliseconds time)
{
    return QString::number(time.count() / 1000);
}

}  // namespace

namespace {

PageProgress::说明 载入说明(std::chrono::milliseconds limit)
{
    PageProgress::说明 words;
    words.上限 = limit;
    return words;
}

}  // namespace

PageProgress::PageProgress(QWidget* window, const QString& address, std::chrono::milliseconds limit)
    : PageProgress(window, address, 载入说明(limit))
{
}

PageProgress::PageProgress(QWidget* window, const QString& address, 说明 words)
    : QFrame(window), window_(window), address_(address), words_(std::move(words))
{
    setObjectName(QStringLiteral("PageProgress"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setCursor(Qt::ArrowCursor);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("pageProgressText"));
    label_->setTextFormat(Qt::PlainText);
    label_->setToolTip(address);
    // The text is fitted to the label, not the label to the text.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar_ = new QProgressBar(this);
    bar_->setFixedWidth(kBarWidth);
    bar_->setFormat(QStringLiteral("%p%"));
    bar_->setRange(0, 0);  // busy until sheets are known
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("pageProgressCancel"));
    cancel_->setToolTip(words_.取消提示);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, 2, kMargin, 2);
    row->addWidget(label_, 1);
    row->addWidget(bar_);
    row->addWidget(cancel_);

    connect(cancel_, &QPushButton::clicked, this, &PageProgress::cancelRequested);
    // Esc anywhere in the window (the shortcut belongs to the window, so that its context is the
    // window and its controls; it goes with the line).
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), window, nullptr, nullptr,
                            Qt::WidgetWithChildrenShortcut);
    connect(escape_, &QShortcut::activated, this, &PageProgress::cancelRequested);
    connect(&tick_, &QTimer::timeout, this, &PageProgress::updateText);

    clock_.start();
    tick_.start(kTick);
    window->installEventFilter(this);
    window->setCursor(Qt::BusyCursor);
    updateText();
    place();
    show();
    raise();
}

void PageProgress::setProgress(int read, int known)
{
    read_ = read;
    known_ = known;
    if (known > 0) {
        bar_->setRange(0, known);
        bar_->setValue(read);
    }
    updateText();
}

PageProgress::~PageProgress()
{
    delete escape_;
}

void PageProgress::finish()
{
    delete escape_;
    tick_.stop();
    hide();
    if (window_) {
        window_->removeEventFilter(this);
        window_->unsetCursor();
    }
    deleteLater();
}

QString PageProgress::text() const
{
    return label_->text();
}

void PageProgress::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateText();  // the label has its new width: shorten the address for it
}

bool PageProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void PageProgress::place()
{
    if (!window_)
        return;
    const int height = sizeHint().height();
    setGeometry(kMargin, window_->height() - height - kMargin, window_->width() - 2 * kMargin, height);
}

void PageProgress::updateText()
{
    const auto waited = std::chrono::milliseconds(clock_.elapsed());
    QString rest;
    if (known_ > 0)
        rest += u'\u3000' + words_.计数.arg(read_).arg(known_);
    if (words_.上限.count() > 0)
        rest += QStringLiteral("　已等待 %1 秒（最多 %2 秒）").arg(seconds(waited), seconds(words_.上限));
    else
        rest += QStringLiteral("　已用 %1 秒").arg(seconds(waited));
    // A long address is shortened in the middle so that the counts stay in sight.
    const QString& head = words_.开头;
    const QFontMetrics metrics(label_->font());
    const int room = label_->width() - metrics.horizontalAdvance(head + rest);
    const QString address = metrics.elidedText(address_, Qt::ElideMiddle, std::max(room, 40));
    label_->setText(head + address + rest);
}
