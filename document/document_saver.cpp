#include "document/document_saver.h"

#include "platform/dialogs.h"

#include <QFile>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool 文本相同(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        const bool shared = a[k].constData() == b[k].constData() && a[k].size() == b[k].size();
        if (!shared && a[k] != b[k])
            return false;
    }
    return true;
}

}  // namespace

DocumentSaver::DocumentSaver(原文接口 pane) : pane_(std::move(pane)) {}

void DocumentSaver::设置方式(qint16 处理单个文件)
{
    方式_ = 处理单个文件;
}

void DocumentSaver::记录源文件(const QString& 路径, const QByteArray& 编码, const QString& 文本)
{
    // The bytes are read once more: with nothing edited, 保存 writes exactly these, whatever
    // the decoding made of them.
    QFile file(路径);
    原字节_ = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    可写回_ = file.error() == QFileDevice::NoError;
    源格式_ = 识别源格式(原字节_, 编码);
    原文本_ = 文本;
}

void DocumentSaver::记录源文件(const QString& 路径, const QString& 文本, const QByteArray& 字节, const 源格式& 格式,
                               bool 读到了)
{
    Q_UNUSED(路径);
    原字节_ = 字节;
    可写回_ = 读到了;
    源格式_ = 格式;
    原文本_ = 文本;
}

void DocumentSaver::忘记源文件()
{
    可写回_ = false;
}

QString DocumentSaver::要保存的文本() const
{
    // Several sheets follow one another, each on lines of its own.
    QString text;
    for (const QString& sheet : pane_.全部文本()) {
        if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
            text += 源格式_.换行;
        text += sheet;
    }
    return text;
}

bool DocumentSaver::未修改() const
{
    if (方式_ != 1 || !可写回_)
        return false;
    const QStringList texts = pane_.全部文本();
    return texts.size() == 1 && texts.first() == 原文本_;
}

bool DocumentSaver::保存(QWidget* owner, const QString& path)
{
    if (path.isEmpty())
        return false;
    if (方式_ != 1) {
        // The address box then holds a file count or a web address, not a file to write back to.
        platform::showMessage(owner, QStringLiteral("只有单个本地文件可以保存回原处，请使用“另存为”。"));
        return false;
    }
    if (!可写回_) {
        // Writing the empty pane back would destroy a file that could not be read.
        platform::showMessage(owner, QStringLiteral("这个文件没有成功读入，不能保存回原处（以免覆盖原文件）。"
                                                    "请使用“另存为”。"));
        return false;
    }
    if (!platform::askYesNo(owner, QStringLiteral("确认替换保存?")))
        return false;
    return 写回原文件(owner, path);
}

bool DocumentSaver::写回原文件(QWidget* owner, const QString& path)
{
    QString error;
    if (未修改()) {
        if (!写入字节文件(path, 原字节_, &error)) {
            platform::showMessage(owner, QStringLiteral("保存失败，原文件保持不变。\n") + error);
            return false;
        }
        记下基线();
        return true;
    }
    const QString text = 要保存的文本();
    std::optional<QByteArray> bytes = 编码文本(text, 源格式_.编码, 源格式_.有BOM);
    源格式 written = 源格式_;
    bool charsetChanged = false;
    if (!bytes) {
        // The file's own encoding cannot hold the text: UTF-8 only when the user agrees.
        const QString question = QStringLiteral("文本中有 %1 编码无法表示的字符。\n"
                                                "要把文件改为 UTF-8 编码保存吗？")
                                     .arg(编码名称(源格式_.编码));
        if (!platform::askYesNo(owner, question))
            return false;
        written.编码 = QByteArrayLiteral("UTF-8");
        bytes = 编码文本(声明为UTF8(text, &charsetChanged), written.编码, 源格式_.有BOM);
    }
    if (!bytes || !写入字节文件(path, *bytes, &error)) {
        platform::showMessage(owner, QStringLiteral("保存失败，原文件保持不变。\n") + error);
        return false;
    }
    // The file now holds this text: the next save with nothing edited writes these bytes.
    if (charsetChanged) {
        // The pane shows the declaration as written into the file.
        const qsizetype label = QStringLiteral("@charset \"").size();
        pane_.替换(0, label, text.indexOf(u'"', label), QStringLiteral("UTF-8"));
    }
    源格式_ = written;
    原字节_ = *bytes;
    原文本_ = pane_.全部文本().value(0);
    记下基线();
    return true;
}

bool DocumentSaver::另存到所选文件(QWidget* owner)
{
    const QString chosen = platform::dialogs().saveFile(
        owner, QStringLiteral("*.css|*.css|*.txt|*.txt"), QStringLiteral("CSS"));
    if (chosen.isEmpty())
        return false;
    const QString path = 另存为路径(chosen);
    QString error;
    const auto fail = [&] {
        platform::showMessage(owner, QStringLiteral("另存为失败。\n") + error);
        return false;
    };
    // A document of several files or a web page has no file of its own: what it was saved as
    // is its saved state. A single file still differs from its own file.
    const auto saved = [this] {
        if (方式_ != 1)
            记下基线();
        return true;
    };
    if (未修改()) {
        if (!写入字节文件(path, 原字节_, &error))
            return fail();
        return saved();
    }
    // A single file keeps its encoding, byte-order mark and line breaks; a document of several
    // sheets or a web page is written as UTF-8 with CR LF.
    const bool single = 方式_ == 1;
    const QString text = single ? 要保存的文本() : 换行转换(要保存的文本(), kCrLf);
    std::optional<QByteArray> bytes = 编码文本(text, single ? 源格式_.编码 : QByteArray(),
                                               single && 源格式_.有BOM);
    if (!bytes) {
        bool charsetChanged = false;
        bytes = 编码文本(声明为UTF8(text, &charsetChanged), QByteArrayLiteral("UTF-8"), 源格式_.有BOM);
        if (bytes && !已说明改用UTF8_) {
            已说明改用UTF8_ = true;
            QString note = QStringLiteral("文本中有 %1 编码无法表示的字符，已改用 UTF-8 编码保存。")
                               .arg(编码名称(源格式_.编码));
            if (charsetChanged)
                note += QStringLiteral("\n文件开头的 @charset 也已改为 \"UTF-8\"。");
            platform::showMessage(owner, note, platform::MessageIcon::Information);
        }
    }
    if (!bytes || !写入字节文件(path, *bytes, &error))
        return fail();
    return saved();
}

bool DocumentSaver::关闭前保存(QWidget* owner, const QString& path)
{
    return 方式_ == 1 && 可写回_ ? 写回原文件(owner, path) : 另存到所选文件(owner);
}

void DocumentSaver::记下基线()
{
    基线文本_ = pane_.全部文本();
    保存状态_ = pane_.编辑状态();
    原文另有改动_ = false;
    emit stateChanged();
}

void DocumentSaver::原文已改动()
{
    if (不算改动_ || 原文另有改动_)
        return;
    原文另有改动_ = true;
    emit stateChanged();
}

bool DocumentSaver::有未保存修改() const
{
    // Rule edits alone: the editor's state tells, without comparing texts. Anything else that
    // changed the pane: the texts are compared.
    if (!原文另有改动_)
        return pane_.编辑状态() != 保存状态_;
    return !文本相同(pane_.全部文本(), 基线文本_);
}

bool DocumentSaver::标记已修改() const
{
    return 原文另有改动_ || pane_.编辑状态() != 保存状态_;
}
