#pragma once
// The dialog of "检查页面使用情况...": the pages whose use of the document's rules is checked,
// one per line (an address, or a local HTML file; blank lines and lines that begin with "#" are
// left out), files added through the open dialog, and the width of the view the pages are laid
// out in (their media queries see it). "检查" checks what was typed first: bad input is refused
// with a message and the dialog stays open, with everything as typed; "取消" changes nothing.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class CoveragePagesDialog : public QDialog {
    Q_OBJECT
public:
    // At most this many pages are checked at once.
    static constexpr int kMostPages = 10000;
    static constexpr int kLeastWidth = 200;
    static constexpr int kMostWidth = 8000;

    CoveragePagesDialog(const QStringList& pages, int width, QWidget* parent = nullptr);

    // The pages as typed (without blank lines and comments); the width.
    QStringList 页面() const;
    int 宽度() const;
    // Fills the dialog as if typed.
    void 设置页面(const QStringList& pages);
    void 设置宽度(int width);

    // The buttons.
    void 检查();
    void 添加文件();

    QPlainTextEdit* 页面框 = nullptr;
    QSpinBox* 宽度框 = nullptr;
    QPushButton* 添加按钮 = nullptr;
    QPushButton* 检查按钮 = nullptr;
    QPushButton* 取消按钮 = nullptr;
};

// The lines of text that name pages: trimmed, without blank lines and "#" comments.
QStringList 页面列表(const QString& text);
