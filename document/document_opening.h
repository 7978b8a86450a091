#pragma once
// Opening a document into the window's views, beside the loader (document_loader.h) that reads
// it: before a load the views are emptied; then the sheet list, the old-text pane, the rule
// table and the names of its sheets are filled with what the loader read, and the table it made
// is kept, so that reopening the file puts the rules back to it. Reopening reads the file again
// into the old-text pane. The loader's file reaches the saver, and the old-text pane waits for
// the text the loader reads. The views and the loader belong to the window and outlive this.
#include "document/document_loader.h"
#include "rules/extraction.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class DocumentSaver;
class HeaderView;
class OldTextPane;
class PageView;
class QWidget;
class RuleEditing;
class RuleListView;

class DocumentOpening : public QObject {
    Q_OBJECT
public:
    struct 视图 {
        QWidget& 窗口;  // the owner of the progress line and of the messages
        规则表& 规则数组;
        DocumentLoader& 载入器;
        HeaderView& 头部;
        OldTextPane& 原内容;
        RuleListView& 规则列表;
        PageView& 页面页;
        DocumentSaver& 保存器;
        RuleEditing& 编辑;
    };
    explicit DocumentOpening(const 视图& views);

    // The three ways of loading, each after the views are emptied. While a web page loads the
    // window says what it waits for, and Esc or "取消" ends it.
    void 打开单个CSS文件(const QString& 路径);
    void 打开多个CSS文件(const QStringList& 多文件);
    void 打开网页(const QString& 路径);
    // The file at 路径 read again into the old-text pane, the rules back to what the load made
    // of it; 先问: whether unsaved edits are asked about first.
    void 重新读入文件(const QString& 路径, bool 先问);

    // The table's sheet k is pane sheet 面板序号()[k].
    const QList<qsizetype>& 面板序号() const { return 面板序号_; }
    // The names of the table's sheets, in its order, as the sheet list shows them.
    QStringList 表样式表名称() const;

Q_SIGNALS:
    // A load begins: the views were emptied.
    void loadBegun();
    // The table was put back to what the load made of it: the rule list is to show it.
    void rulesReset();
    // The rules taken apart on the worker are in the table: the rule list is to show them.
    void rulesArrived();
    // The rule count's label says the rules are being taken apart: it is to be fitted again.
    void noteShown();

private:
    void 准备加载();
    void 填入提取结果(const 提取结果& 结果, const QList<样式表文本>& 样式表, const QList<qsizetype>& 面板序号,
                      const std::shared_ptr<rich_text::后台文档>& 预建, bool 规则随后);
    void 换上规则(const 规则表& table);
    void 设置规则表(规则表 table);
    void 开始编辑(const QList<qsizetype>& 面板序号);

    视图 v_;
    // The table as the load made it, and the pane sheet of each of its sheets.
    规则表 载入规则表_ = 新规则表();
    QList<qsizetype> 面板序号_;
    QStringList 样式表名称_;  // the sheet list's entries, in pane order
};
