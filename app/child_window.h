#pragma once
// A child window of the frame that knows its design size. Restored, cascaded or brought back
// from its icon it takes that size, clipped to the frame's client area, also when it was
// created maximised and never had a size of its own.
#include <QMdiSubWindow>

struct 缇尺寸 {
    int width = 0;
    int height = 0;
};

// No Q_OBJECT: it adds no signal, slot or property (and moc cannot read its name).
class 设计尺寸子窗口 final : public QMdiSubWindow {
public:
    // The window shows widget, which it owns from here on.
    设计尺寸子窗口(QWidget* widget, 缇尺寸 设计尺寸);

    // The design size in pixels, clipped to the client area of the frame it is in. The area's
    // cascade gives every window this size.
    QSize sizeHint() const override;

    // Shown maximised, with its design size as the size it is restored to.
    void 最大化显示();

protected:
    void changeEvent(QEvent* event) override;

private:
    QSize 区域尺寸() const;

    缇尺寸 设计尺寸_;
};
