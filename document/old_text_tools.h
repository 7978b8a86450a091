#pragma once
// The controls of the tab "原内容": the tool row "重新打开", "自动换行" (the pane's lines
// wrapped while it is pressed), "调整行间距", "规范化" and the find box with its "查找" (Enter in
// the box finds as the button does), then the pane RtbOld itself, made in this order, which is
// the order the focus goes through them. The window carries out what the buttons ask for.
#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class WindowGeometry;

class OldTextTools : public QObject {
    Q_OBJECT
public:
    // The controls are made on tab (the tab control), which owns them.
    explicit OldTextTools(QWidget* tab);

    QPushButton* 重新打开按钮() const { return reopen_; }
    QPushButton* 换行开关() const { return wrap_; }
    QPushButton* 行间距按钮() const { return spacing_; }
    QPushButton* 规范化按钮() const { return normalise_; }
    QLineEdit* 查找框() const { return find_; }
    QPushButton* 查找按钮() const { return findButton_; }
    QPlainTextEdit* 面板() const { return pane_; }
    // The pane's lines spaced wider (only its look changes, not its text).
    void 调整行间距();
    // The controls placed by the window's layout table.
    void 登记(WindowGeometry& geometry) const;

Q_SIGNALS:
    void reopenRequested();
    void lineSpacingRequested();
    void normaliseRequested();
    void findRequested();

private:
    QPushButton* reopen_ = nullptr;
    QPushButton* wrap_ = nullptr;
    QPushButton* spacing_ = nullptr;
    QPushButton* normalise_ = nullptr;
    QLineEdit* find_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QPlainTextEdit* pane_ = nullptr;
};
