#pragma once
// The options dialog: the one user setting "不显示编号".
#include <QDialog>

class QCheckBox;
class QPushButton;

class fOption : public QDialog {
    Q_OBJECT
public:
    explicit fOption(QWidget* parent = nullptr);

    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr;

private:
    void Form_Load();
    void Command1_Click();
};
