#pragma once
// The template browser: every row of the template store in a read-only grid that the user can
// filter, sort and copy from as CSS, the row count, and the button that empties the store.
#include "store/module_database.h"
#include "app/template_model.h"

#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Connection;
}

// The window's design size (outer dimensions, twips).
inline constexpr int 模板窗口设计宽 = 8400;
inline constexpr int 模板窗口设计高 = 6915;

class fModel : public QWidget {
    Q_OBJECT
public:
    explicit fModel(QWidget* parent = nullptr);
    ~fModel() override;

    // Reloads the list and the count from the store.
    void 显示数据();
    // Detaches the grid and closes the browser's connection.
    void 关闭数据库();
    // Puts the selected rows on the clipboard as CSS, one rule a line (TI{PR:VA;}).
    void 复制选中行();

    bool 数据库已连接() const { return cnn_ != nullptr; }

    QPushButton* Command1 = nullptr;
    QTableView* DataGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;       // the filter box: rows whose TI, PR or VA hold its text
    QAction* 复制为CSS = nullptr;     // Ctrl+C and the grid's context menu

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command1_Click();
    void Form_Resize();
    void Text1_Change();
    void 显示总数();
    void 调整列宽();
    bool 已最小化() const;
    int twipsX(int twips) const;
    int twipsY(int twips) const;

    std::unique_ptr<db::Connection> cnn_;
    TemplateTableModel* model_ = nullptr;
    TemplateFilterModel* filter_ = nullptr;
    qint64 总数_ = -1;  // the count last read from the store; -1 before the first
};
