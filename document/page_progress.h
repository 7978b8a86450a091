#pragma once
// The progress of a web page's load in its document window: a line at the foot of the window
// with the address, the sheets read so far and the seconds waited, a bar, and the button
// "取消" (Esc does the same). The window shows a busy cursor while the line is there. The same
// line tells of other waits on pages (a check of the pages that use the rules) in their words.
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;

class PageProgress : public QFrame {
    Q_OBJECT
public:
    // What the line says: 开头 and the subject (shortened in the middle when it is long), the
    // counts (计数 with %1 done and %2 known, once something is known), then the seconds
    // waited, with the longest wait when there is one (上限 > 0).
    struct 说明 {
        QString 开头 = QStringLiteral("正在载入网页：");
        QString 计数 = QStringLiteral("已读取样式表 %1/%2");
        std::chrono::milliseconds 上限{0};
        QString 取消提示 = QStringLiteral("停止载入网页（Esc）");
    };

    // Shows itself over the foot of window until finish(); limit is the longest the load may take.
    PageProgress(QWidget* window, const QString& address, std::chrono::milliseconds limit);
    PageProgress(QWidget* window, const QString& subject, 说明 words);
    ~PageProgress() override;

    // How many of the sheets (pages ...) known so far have been read.
    void setProgress(int read, int known);
    // The load has ended: the line goes, and the window gets its own cursor back.
    void finish();

    QString text() const;
    QPushButton* cancelButton() const { return cancel_; }

Q_SIGNALS:
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void updateText();

    QPointer<QWidget> window_;
    QString address_;
    说明 words_;
    int read_ = 0;
    int known_ = 0;
    QElapsedTimer clock_;
    QTimer tick_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPointer<QShortcut> escape_;  // a child of the window
};
