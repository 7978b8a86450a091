#pragma once
// The saves of a document window, and whether it has changes not saved yet. The saver keeps
// the source file's bytes and text as read (or as last saved), its encoding, byte-order mark
// and line breaks: "保存" writes the old-text pane's sheets back to the file, "另存为" to a
// file chosen in the dialog, and with nothing edited since, exactly the bytes that were read
// are written again. A text the file's encoding cannot hold is written as UTF-8, on "保存"
// only when the user agrees. Every write goes through a temporary file beside the target, so a
// failed write never destroys the old file.
//
// The unsaved state: the sheets' texts and the rule editor's state when the document was
// opened or last saved. A rule edit is told apart by the editor's state alone; any other
// change to the pane (typing, normalising) by comparing the texts when it matters.
//
// It reads and changes the pane only through 原文接口 and asks its questions through the
// dialog seam: it can be used without a window. A check that the file changed on disk since it
// was read belongs in 写回原文件.
#include "texttools/find_and_save.h"

#include <QByteArray>
#include <QObject>
#include <QScopedValueRollback>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class DocumentSaver : public QObject {
    Q_OBJECT
public:
    // The old-text pane as the saver sees it: every sheet's current text, in pane order, and
    // the replacement of [begin, end) of sheet k's text; and the rule editor's state.
    struct 原文接口 {
        std::function<QStringList()> 全部文本;
        std::function<bool(qsizetype, qsizetype, qsizetype, const QString&)> 替换;
        std::function<quint64()> 编辑状态;
    };

    explicit DocumentSaver(原文接口 pane);

    // The opening mode (1 one file, 2 several files, 3 a web page): only a single file has a
    // file of its own to be written back to, in its own encoding.
    void 设置方式(qint16 处理单个文件);

    // The file at 路径 was read as 编码 into 文本 (the pane's one sheet): its bytes are read
    // once more, to be written again as they are while nothing is edited.
    void 记录源文件(const QString& 路径, const QByteArray& 编码, const QString& 文本);
    // The same with the bytes already read, in 格式 (读到了: they could be read), as the
    // document's loader reads them on its worker for a big file: nothing is read here.
    void 记录源文件(const QString& 路径, const QString& 文本, const QByteArray& 字节, const 源格式& 格式, bool 读到了);
    // Nothing was read that 保存 could write back (a failed read, a new load starting).
    void 忘记源文件();
    bool 可写回() const { return 可写回_; }
    const 源格式& 格式() const { return 源格式_; }

    // The click on "保存" with the address box's path: nothing for an empty path; a message
    // for a document that is not a single file read successfully; else, after "确认替换保存?",
    // 写回原文件. True when the file was written.
    bool 保存(QWidget* owner, const QString& path);
    // The pane's text written back to path (no question but the one about a change of the
    // encoding); false when nothing was written, with the message shown.
    bool 写回原文件(QWidget* owner, const QString& path);
    // "另存为": the dialog, then the pane's text written to the chosen file; false when
    // cancelled or failed.
    bool 另存到所选文件(QWidget* owner);
    // The save the question on closing asks for: back to its file for a single file that was
    // read, else 另存为.
    bool 关闭前保存(QWidget* owner, const QString& path);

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

private:
    QString 要保存的文本() const;
    bool 未修改() const;

    原文接口 pane_;
    qint16 方式_ = 0;
    // The single file's format and its bytes and text as read (or as last saved).
    源格式 源格式_;
    QByteArray 原字节_;
    QString 原文本_;
    bool 可写回_ = false;          // the file was read: 保存 may write it back
    bool 已说明改用UTF8_ = false;  // 另存为 has said once that it wrote UTF-8
    QStringList 基线文本_;         // the sheets' texts as opened or last saved
    quint64 保存状态_ = 0;         // the editor's state then
    bool 原文另有改动_ = false;    // the pane changed since, other than by rule edits
    bool 不算改动_ = false;
};
