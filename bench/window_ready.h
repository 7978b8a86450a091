#pragma once
// When a window is ready for the user, as the window benchmark and the responsiveness test
// measure it: the view is painted, and the main thread has then been quiet (no event taking more
// than 50 ms) for 500 ms. A watchdog timer that should fire every 5 ms sees a longer gap between
// two firings as a stall of the main thread.
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace window_ready {

constexpr qint64 kStallMs = 50;   // an event longer than this is a stall
constexpr qint64 kQuietMs = 500;  // quiet for this long after the paint: ready

class 看门狗 : public QObject {
public:
    看门狗()
    {
        clock_.start();
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            const qint64 gap = now - last_;
            longest_ = std::max(longest_, gap);
            if (mark_ >= 0 && now > mark_)
                longestAfterMark_ = std::max(longestAfterMark_, now - std::max(last_, mark_));
            if (gap > kStallMs)
                lastStallEnd_ = now;
            last_ = now;
        });
        last_ = clock_.elapsed();
        timer_.start();
    }
    qint64 now() const { return clock_.elapsed(); }
    // From now on: the longest gap and the end of the last stall over 50 ms.
    void 重新计()
    {
        longest_ = 0;
        longestAfterMark_ = 0;
        mark_ = -1;
        last_ = clock_.elapsed();
        lastStallEnd_ = last_;
    }
    // From the moment at (a time of now()) on, the longest gap is also kept on its own, counting
    // only the part of a gap after that moment.
    void 标记(qint64 at) { mark_ = at; }
    qint64 最长停顿() const { return longest_; }
    qint64 标记后最长停顿() const { return longestAfterMark_; }
    qint64 最后停顿结束() const { return lastStallEnd_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 longestAfterMark_ = 0;
    qint64 mark_ = -1;
    qint64 lastStallEnd_ = 0;
};

// Records when a widget is painted.
class 绘制记录 : public QObject {
public:
    绘制记录(QWidget* w, const 看门狗& dog) : dog_(dog) { w->installEventFilter(this); }
    qint64 最后绘制 = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            最后绘制 = dog_.now();
        return QObject::eventFilter(o, e);
    }

private:
    const 看门狗& dog_;
};

// Turns the event loop until shown() gives the time the view was ready (painted), and the main
// thread has been quiet for 500 ms since (or the time runs out: -1); how long that took from
// start, up to the paint or the end of the last stall, whichever came later.
inline qint64 等到安静(看门狗& dog, qint64 start, const std::function<qint64()>& shown,
                       qint64 limitMs = 600000)
{
    for (;;) {
        QTest::qWait(20);
        const qint64 now = dog.now();
        if (now - start > limitMs)
            return -1;
        const qint64 painted = shown();
        if (painted >= 0 && now - dog.最后停顿结束() >= kQuietMs && now - painted >= kQuietMs)
            return std::max({dog.最后停顿结束(), painted, start}) - start;
    }
}

}  // namespace window_ready
