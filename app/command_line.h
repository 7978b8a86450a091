#pragma once
// The files and addresses given on the command line, as the documents the frame opens for
// them: `qinghe a.css` as "打开单个CSS文件..." would, `qinghe a.css b.css` as
// "打开多个CSS文件..." would, `qinghe https://example.com/` as "打开网址..." would.
#include <QList>
#include <QString>
#include <QStringList>

struct 命令行文档 {
    QString 路径;     // the source key: a full path, the joined list "|a|b" or the address
    int 单多网 = 1;   // 1 one file, 2 several files, 3 web page
    bool operator==(const 命令行文档&) const = default;
};

// The source key of several files: every path after a "|", in the order given ("|a|b").
QString 多文件键(const QStringList& 文件);

// Every http or https address is a web page of its own, in the order given; the files together
// are one document after them (a file:// URL counts as its file; relative paths are taken from
// the working folder). No argument: no document.
QList<命令行文档> 命令行文档列表(const QStringList& 参数);
