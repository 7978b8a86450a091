#pragma once
// What a document window's document is called, by how it was opened (方式: 1 one file, 2
// several files, 3 a web page): the window's caption and the address box's text, the short
// caption (the file's name, a web page's, or the first of several files with their number) of
// the frame's list of windows and of a minimised window, and where "另存为" starts.
#include <QString>
#include <QStringList>

struct 文档名称 {
    qint16 方式 = 0;
    QString 文件路径;
    QString 文件名;
    QStringList 多文件;

    // Whether the opening mode is one of the three (only then are caption and address set).
    bool 有方式() const { return 方式 >= 1 && 方式 <= 3; }
    QString 窗口标题() const;
    QString 地址() const;
    QString 短标题() const;
    // The document's own folder and name; a web page's name in the user's home folder.
    QString 另存为起点() const;
};
