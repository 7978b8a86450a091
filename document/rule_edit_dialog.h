#pragma once
// The dialog of "修改": the rule's selector, its declarations as an editable table (property,
// value; !important is part of the value), and the rule's text as it will be written, which
// follows every change of the table. Declarations can be added, removed and moved up or down.
// "确定" checks the rule first: bad input is refused with a message and the dialog stays open,
// with everything as typed; "取消" changes nothing.
#include "editing/rule_check.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class RuleEditDialog : public QDialog {
    Q_OBJECT
public:
    using 检查函数 = std::function<规则检查结果(const 规则内容&)>;
    RuleEditDialog(const 规则内容& rule, 检查函数 check, QWidget* parent = nullptr);

    // What the dialog holds now; rows with neither name nor value are left out.
    规则内容 填写内容() const;
    // After "确定" was accepted: the rule as the engine reads it.
    const 规则检查结果& 结果() const { return 结果_; }

    // The buttons.
    void 确定();
    void 添加声明();
    void 删除声明();
    void 上移();
    void 下移();

    // Fills row r (which must exist) as if typed.
    void 设置声明(int row, const QString& name, const QString& value);

    QLineEdit* 选择符框 = nullptr;
    QTableWidget* 声明表 = nullptr;
    QPlainTextEdit* 规则文本 = nullptr;
    QPushButton* 添加按钮 = nullptr;
    QPushButton* 删除按钮 = nullptr;
    QPushButton* 上移按钮 = nullptr;
    QPushButton* 下移按钮 = nullptr;
    QPushButton* 确定按钮 = nullptr;
    QPushButton* 取消按钮 = nullptr;

private:
    void 更新规则文本();
    void 移动(int by);
    int 当前行() const;

    检查函数 check_;
    规则检查结果 结果_;
};
