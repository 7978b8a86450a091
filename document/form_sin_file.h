#pragma once
// The document window: one per opened source.
#include <QString>
#include <QStringList>
#include <QWidget>

class QMenu;
class QAction;

// The frame's popup menu of the rule list; the frame hands it to every document window.
struct 规则列表菜单 {
    QMenu* menu = nullptr;
    QAction* 修改 = nullptr;
    QAction* 合并相同 = nullptr;
    QAction* 删除 = nullptr;
};

class FormSinFile : public QWidget {
    Q_OBJECT
public:
    explicit FormSinFile(QWidget* parent = nullptr);
    ~FormSinFile() override;

    // Filled by the opener before the window is shown.
    QString 文件路径;
    QString 纯文件名;
    QString 文件类型;
    QString 文件名;
    qint16 处理单个文件 = 0;
    QStringList 多文件;
    规则列表菜单 menuLV1;
};
