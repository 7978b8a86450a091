#pragma once
// The progress of a web page's load in its document window: a line at the foot of the window
// with the address, the sheets read so far and the seconds waited, a bar, and the button
// "取消" (Esc does the same). The window shows a busy cursor while the line is there.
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
    // Shows itself over the foot of window until finish(); limit is the longest the load may take.
    PageProgress(QWidget* window, const QString& address, std::chrono::milliseconds limit);
    ~PageProgress() override;

    // How many of the sheets known so far have been read.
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
    std::chrono::milliseconds limit_;
    int read_ = 0;
    int known_ = 0;
    QElapsedTimer clock_;
    QTimer tick_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPointer<QShortcut> escape_;  // a child of the window
};
