#pragma once
// The tool row of the tab "现内容", above the regenerated-text pane (regenerated_text_pane.h):
// "自动换行" (the pane's lines wrapped while it is pressed), the find box with its "查找" (Enter
// in the box finds as the button does), "保存" and "另存为", made in this order, which is the
// order the focus goes through them before it reaches the pane. The window carries out what the
// buttons ask for.
#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class WindowGeometry;

class RegeneratedTextTools : public QObject {
    Q_OBJECT
public:
    // The controls are made on tab (the tab control), which owns them.
    explicit RegeneratedTextTools(QWidget* tab);

    QPushButton* 换行开关() const { return wrap_; }
    QLineEdit* 查找框() const { return find_; }
    QPushButton* 查找按钮() const { return findButton_; }
    QPushButton* 保存按钮() const { return save_; }
    QPushButton* 另存为按钮() const { return saveAs_; }
    // The pane "自动换行" acts on, made after the row.
    void 设置面板(QPlainTextEdit* pane);
    // The row placed by the window's layout table.
    void 登记(WindowGeometry& geometry) const;

Q_SIGNALS:
    void findRequested();
    void saveRequested();
    void saveAsRequested();

private:
    QPushButton* wrap_ = nullptr;
    QLineEdit* find_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPlainTextEdit* pane_ = nullptr;
};
