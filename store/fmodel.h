#pragma once
// The template browser: every row of the template store in a read-only grid, the row count,
// and the button that empties the store.
#include "store/module_database.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace db {
class Connection;
}

// The grid's read-only model over the listing.
class TemplateTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void 设置记录(QList<模板记录> rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<模板记录> rows_;
};

class fModel : public QWidget {
    Q_OBJECT
public:
    explicit fModel(QWidget* parent = nullptr);
    ~fModel() override;

    // Reloads the list and the count from the store.
    void 显示数据();
    // Detaches the grid and closes the browser's connection.
    void 关闭数据库();

    bool 数据库已连接() const { return cnn_ != nullptr; }

    QPushButton* Command1 = nullptr;
    QTableView* DataGrid1 = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Command1_Click();
    void Form_Resize();
    bool 已最小化() const;
    int twipsX(int twips) const;
    int twipsY(int twips) const;

    std::unique_ptr<db::Connection> cnn_;
    TemplateTableModel* model_ = nullptr;
};
