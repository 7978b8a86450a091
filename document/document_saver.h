#pragma once
// The saves of a document window, and whether it has changes not saved yet. The saver keeps
// the source file's bytes and text as read, its encoding, byte-order mark and line breaks:
// "保存" writes the old-text pane's sheet back to the file, "另存为" to a file chosen in the
// dialog. What a single file's save writes is spliced (document/source_bytes.h): every stretch
// of the text as read comes from the bytes as read, only what was edited is encoded anew, so
// that nothing else changes, also where the bytes did not survive decoding. A text the file's
// encoding cannot hold is written as UTF-8, on "保存" only when the user agrees. Every write
// goes through a temporary file beside the target, so a failed write never destroys the old
// file; a file that is replaced keeps its permissions and owner (or the user is asked first),
// and a read-only one is never replaced.
//
// Before "保存" writes, the file on disk is compared with what was read or last written (size
// and content): when another program changed or removed it meanwhile, the user is asked
// whether to overwrite it (No the default), and offered to reopen it. "另存为" opens the dialog
// where it is told and asks before it replaces another file.
//
// The unsaved state: the sheets' texts and the rule editor's state when the document was
// opened or last saved. A rule edit is told apart by the editor's state alone; any other
// change to the pane (typing, normalising) by comparing the texts when it matters.
//
// It reads and changes the pane only through 原文接口 and asks its questions through the
// dialog seam: it can be used without a window.
#include "document/source_bytes.h"
#include "rules/rule_table.h"
#include "texttools/find_and_save.h"

#include <QByteArray>
#include <QObject>
#include <QScopedValueRollback>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

class DocumentSaver : public QObject {
    Q_OBJECT
public:
    // The old-text pane as the saver sees it: every sheet's current text, in pane order, and
    // the replacement of [begin, end) of sheet k's text; and the rule editor's state.
    // A single file's own sheet is the last of the pane: the sheets it imports stand before it.
    struct 原文接口 {
        std::function<QStringList()> 全部文本;
        std::function<bool(qsizetype, qsizetype, qsizetype, const QString&)> 替换;
        std::function<quint64()> 编辑状态;
        std::function<QString(qsizetype)> 表名;  // sheet k's name as the sheet list shows it
    };

    explicit DocumentSaver(原文接口 pane);

    // The opening mode (1 one file, 2 several files, 3 a web page): only a single file has a
    // file of its own to be written back to, in its own encoding.
    void 设置方式(qint16 处理单个文件);
    // What "保存" does when the user, told that the file changed on disk, wants to see it: the
    // window reopens it (without asking about the unsaved edits again).
    void 设置重新打开(std::function<void()> reopen);

    // The file at 路径 was read as 编码 into 文本 (the pane's one sheet): its bytes are read
    // once more, to be written again as they are wherever nothing is edited.
    void 记录源文件(const QString& 路径, const QByteArray& 编码, const QString& 文本);
    // The same with the bytes already read, in 格式 (读到了: they could be read), as the
    // document's loader reads them on its worker for a big file: nothing is read here.
    void 记录源文件(const QString& 路径, const QString& 文本, const QByteArray& 字节, const 源格式& 格式, bool 读到了);
    // Nothing was read that 保存 could write back (a failed read, a new load starting).
    void 忘记源文件();
    bool 可写回() const { return 可写回_; }
    const 源格式& 格式() const { return 源格式_; }

    // The bytes and the text as read, and where decoding replaced bytes.
    const 原字节表& 原字节() const { return 原字节_; }
    const QString& 原文本() const { return 原文本_; }
    // The file's bytes do not all survive decoding: what the window says when it opens it
    // (empty when they do).
    QString 无法解读说明() const;
    // That note, when there is one, shown on owner as a warning.
    void 说明无法解读的字节(QWidget* owner) const;
    // Some of the single file's bytes do not survive decoding (kept as they are by the saves).
    bool 有无法解读的字节() const { return 方式_ == 1 && 可写回_ && 原字节_.有效() && !原字节_.完好(); }
    // Why the old-text pane may not be normalised (empty when it may): bytes no character stands
    // for are kept only where the text around them stays as read.
    QString 规范化检查() const;
    // Why element i of table cannot be rewritten (改写) or removed, when its source holds or
    // borders on bytes that did not survive decoding: they are kept only where the text around
    // them stays as read. Empty when it can, and for a rule not parsed from the text as read.
    QString 原文检查(const 规则表& table, qsizetype i, bool 改写) const;
    // Rule edits tell the saver each replacement they make in sheet k, before making it.
    void 原文将替换(qsizetype k, qsizetype begin, qsizetype end, const QString& text);

    // The click on "保存" with the address box's path: nothing for an empty path; a message
    // for a document that is not a single file read successfully; else, after "确认替换保存?"
    // (or the question about the file changed on disk), 写回原文件. True when the file was
    // written.
    bool 保存(QWidget* owner, const QString& path);
    // The pane's text written back to path (no question but those about a change on disk, the
    // encoding and the owner); false when nothing was written, with the message shown.
    bool 写回原文件(QWidget* owner, const QString& path);
    // "另存为": the dialog (opening at 起点: a folder, or a file whose name it fills in), then
    // the pane's text written to the chosen file; false when cancelled or failed.
    bool 另存到所选文件(QWidget* owner, const QString& 起点 = {});
    // The save the question on closing asks for: back to its file for a single file that was
    // read, else 另存为.
    bool 关闭前保存(QWidget* owner, const QString& path, const QString& 起点 = {});

    // The pane's texts and the editor's state now are the saved ones.
    void 记下基线();
    // The pane changed (its textChanged); ignored while 不算改动 holds.
    void 原文已改动();
    // While the result lives, changes to the pane are not changes of the text (a rule edit,
    // which the editor's state tells, or the line spacing).
    [[nodiscard]] QScopedValueRollback<bool> 不算改动() { return QScopedValueRollback<bool>(不算改动_, true); }
    // Whether the text the saves would write differs from the saved one (the question on closing).
    bool 有未保存修改() const;
    // Whether the caption shows "*": from the first change on, without comparing texts (a rule
    // edit not undone, any other change until it is saved).
    bool 标记已修改() const;

Q_SIGNALS:
    // 标记已修改 may have changed.
    void stateChanged();
    // A save has written the document (保存, 另存为, or the save on closing).
    void saved();

private:
    // The bytes a save of the pane writes, with the format they are in, or nothing (the
    // message shown, or the user said no). 另存 tells 另存为 from 保存.
    struct 待写 {
        QByteArray 字节;
        源格式 格式;
        bool 改为UTF8 = false;  // a single file changed to UTF-8
        bool 声明已改 = false;  // its @charset changed with it
        QString 文本;           // the single file's text the bytes stand for
    };
    std::optional<待写> 准备字节(QWidget* owner, bool 另存);
    QString 要保存的文本() const;
    // A single file's saves write that file alone (the sheets it imports are other files):
    // true, or whether the user goes on when an imported sheet was changed too, since those
    // changes are not saved.
    bool 只写本文件(QWidget* owner) const;
    bool 写回(QWidget* owner, const QString& path, bool 询问确认);
    // The source file on disk holds what was read or last written.
    bool 磁盘与所读相同() const;
    // Asks about a source file that another program changed or removed since it was read: true
    // to write anyway. Reopening, when chosen, is done here.
    bool 仍要覆盖(QWidget* owner);
    // The target's permissions and owner: false (said why, or the user said no) when it must
    // not be written.
    bool 可以替换(QWidget* owner, const QString& path, bool* 改变所有者);
    // The bytes of 准备字节 written to path once it may be replaced: what was written, or
    // nothing (said why; a failed write with 失败说明 before the reason).
    std::optional<待写> 写出(QWidget* owner, const QString& path, bool 另存, const QString& 失败说明);
    void 记下磁盘内容(const QString& path, const QByteArray& bytes);
    bool 是源文件(const QString& path) const;

    原文接口 pane_;
    qint16 方式_ = 0;
    std::function<void()> 重新打开_;
    // The single file as read: its path, format, bytes and text, and the current text as pieces
    // of that text (what a save splices).
    QString 源路径_;
    源格式 源格式_;
    原字节表 原字节_;
    QString 原文本_;
    拼接表 拼接_;
    bool 待同步_ = false;          // the pane changed other than by rule edits since the pieces were made
    bool 可写回_ = false;          // the file was read: 保存 may write it back
    // The file as last read or written, to tell a change by another program.
    QByteArray 磁盘字节_;
    bool 磁盘已知_ = false;        // false: the file is known to differ from what the pane shows
    bool 已说明改用UTF8_ = false;  // 另存为 has said once that it wrote UTF-8
    QStringList 基线文本_;         // the sheets' texts as opened or last saved
    quint64 保存状态_ = 0;         // the editor's state then
    bool 原文另有改动_ = false;    // the pane changed since, other than by rule edits
    bool 不算改动_ = false;
};
