#include "document/document_saver.h"

#include "css/css_engine.h"
#include "platform/dialogs.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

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

QString 显示路径(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray 读取(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    QByteArray bytes = *ok ? platform::readWholeFile(file) : QByteArray();
    *ok = *ok && file.error() == QFileDevice::NoError;
    return bytes;
}

}  // namespace

DocumentSaver::DocumentSaver(原文接口 pane) : pane_(std::move(pane)) {}

void DocumentSaver::设置方式(qint16 处理单个文件)
{
    方式_ = 处理单个文件;
}

void DocumentSaver::设置重新打开(std::function<void()> reopen)
{
    重新打开_ = std::move(reopen);
}

void DocumentSaver::记录源文件(const QString& 路径, const QByteArray& 编码, const QString& 文本)
{
    // The bytes are read once more: wherever nothing is edited, a save writes exactly these,
    // whatever the decoding made of them.
    bool read = false;
    const QByteArray bytes = 读取(路径, &read);
    记录源文件(路径, 文本, bytes, 识别源格式(bytes, 编码), read);
}

void DocumentSaver::记录源文件(const QString& 路径, const QString& 文本, const QByteArray& 字节, const 源格式& 格式,
                               bool 读到了)
{
    可写回_ = 读到了;
    源路径_ = 路径;
    源格式_ = 格式;
    原文本_ = 文本;
    原字节_ = 原字节表::分析(字节, 格式.编码, 文本);
    拼接_.重置(文本.size());
    待同步_ = false;
    磁盘字节_ = 字节;
    // Bytes that do not decode into the text read a moment ago: another program has written
    // the file in between, and 保存 says so.
    const bool encodable = QStringEncoder(原字节_.编码().constData()).isValid();
    磁盘已知_ = 原字节_.有效() || !encodable;
}

void DocumentSaver::忘记源文件()
{
    可写回_ = false;
}

QString DocumentSaver::无法解读说明() const
{
    if (方式_ != 1 || !可写回_ || !原字节_.有效() || 原字节_.完好())
        return {};
    const auto& bad = 原字节_.坏段表();
    const qsizetype line = QStringView(原文本_).left(bad.front().文本起点).count(u'\n') + 1;
    return QStringLiteral("文件中有无法按 %1 编码解读的字节（%2 处，第一处在第 %3 行），显示为“\uFFFD”等替换字符。\n"
                          "保存时这些字节原样保留；含有它们的规则不能修改或合并，全文也不能规范化。"
                          "若要改动这些文字，请先用其他编辑器把文件转换为正确的编码。")
        .arg(编码名称(源格式_.编码))
        .arg(bad.size())
        .arg(line);
}

void DocumentSaver::说明无法解读的字节(QWidget* owner) const
{
    if (const QString note = 无法解读说明(); !note.isEmpty())
        platform::showMessage(owner, note, platform::MessageIcon::Warning);
}

QString DocumentSaver::规范化检查() const
{
    if (!有无法解读的字节())
        return {};
    return QStringLiteral("文件中有无法按 %1 编码解读的字节，规范化会改写它们所在的文字，所以没有进行。")
        .arg(编码名称(源格式_.编码));
}

QString DocumentSaver::原文检查(const 规则表& table, qsizetype i, bool 改写) const
{
    if (!有无法解读的字节())
        return {};
    const 规则表::位置 at = table.所在(i);
    const css::RuleRecord* record = table.规则记录(i);
    if (at.样式表 < 0 || record == nullptr)
        return {};
    // The rule's span is one of the text as read when its sheet was parsed from that text
    // (otherwise the editor refuses the rule itself).
    const QString& source = table.样式表(at.样式表).source;
    if (source.size() != 原文本_.size() || (source.constData() != 原文本_.constData() && source != 原文本_))
        return {};
    const QString encoding = 编码名称(源格式_.编码);
    if (改写 && 原字节_.含有坏字节(record->preludeBegin, record->end))
        return QStringLiteral("这条规则的原文中有无法按 %1 编码解读的字节（显示为替换字符）。改写这条规则会改掉这些字节，"
                              "所以不能修改它，也不能把它合并进其他规则（可以删除它，或先用其他编辑器把文件转换为正确的编码）。")
            .arg(encoding);
    if (!改写 && 原字节_.切开坏字节(record->preludeBegin, record->end))
        return QStringLiteral("这条规则的原文和无法按 %1 编码解读的字节连在一起，删除它会切开这些字节，所以不能删除。")
            .arg(encoding);
    return {};
}

void DocumentSaver::原文将替换(qsizetype k, qsizetype begin, qsizetype end, const QString& text)
{
    if (方式_ != 1 || !可写回_)
        return;
    const QStringList texts = pane_.全部文本();
    if (k != texts.size() - 1)  // a sheet the file imports
        return;
    // What was typed since the pieces were last made is taken in first: the replacement's
    // positions are those of the text with it.
    if (待同步_) {
        拼接_.同步(原文本_, texts.back());
        待同步_ = false;
    }
    拼接_.替换(原文本_, begin, end, text);
}

QString DocumentSaver::要保存的文本() const
{
    const QStringList texts = pane_.全部文本();
    // A single file is its own sheet alone.
    if (方式_ == 1 && !texts.isEmpty())
        return texts.back();
    // Several sheets follow one another, each on lines of its own.
    QString text;
    for (const QString& sheet : texts) {
        if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
            text += 源格式_.换行;
        text += sheet;
    }
    return text;
}

std::optional<DocumentSaver::待写> DocumentSaver::准备字节(QWidget* owner, bool 另存)
{
    const QStringList texts = pane_.全部文本();
    const bool single = 方式_ == 1;
    const QString encodingName = 编码名称(源格式_.编码);
    if (single && !texts.isEmpty() && 原字节_.有效()) {
        // The file's own bytes wherever the text is as read; only new text is encoded.
        拼接_.同步(原文本_, texts.back());
        待同步_ = false;
        拼接失败 why = 拼接失败::无;
        if (std::optional<QByteArray> bytes = 拼接字节(原字节_, 拼接_, 原文本_, &why)) {
            if (!原字节_.完好()) {
                // Bytes kept that no character stands for: what is written must read back as the
                // pane shows it.
                const css::DecodedText back = css::decodeStyleSheet(*bytes);
                if (back.text != texts.back()) {
                    platform::showMessage(owner, QStringLiteral("文件中有无法按 %1 编码解读的字节，这次保存无法让它们保持原样"
                                                                "（写入后读回的内容与“原内容”不一致），所以没有保存。")
                                                     .arg(encodingName));
                    return std::nullopt;
                }
            }
            return 待写{*bytes, 源格式_, false, false, texts.back()};
        }
        if (why == 拼接失败::切开坏字节) {
            platform::showMessage(owner,
                                  QStringLiteral("“原内容”中改动了文件里无法按 %1 编码解读的字节所在的文字，"
                                                 "保存会改写这些字节，所以没有保存。\n请撤销那里的改动后再保存。")
                                      .arg(encodingName),
                                  platform::MessageIcon::Warning);
            return std::nullopt;
        }
        if (!原字节_.完好()) {
            platform::showMessage(owner,
                                  QStringLiteral("文本中有 %1 编码无法表示的字符，而文件中又有无法按 %1 编码解读的字节："
                                                 "改用 UTF-8 保存会改写这些字节，所以没有保存。")
                                      .arg(encodingName),
                                  platform::MessageIcon::Warning);
            return std::nullopt;
        }
    }
    // A single file keeps its encoding, byte-order mark and line breaks; a document of several
    // sheets or a web page is written as UTF-8 with CR LF.
    const QString text = single ? 要保存的文本() : 换行转换(要保存的文本(), kCrLf);
    const std::optional<QByteArray> bytes = 编码文本(text, single ? 源格式_.编码 : QByteArray(),
                                                     single && 源格式_.有BOM);
    源格式 format = 源格式_;
    if (!single) {
        format.编码.clear();
        format.有BOM = false;
        format.换行 = kCrLf;
    }
    if (bytes)
        return 待写{*bytes, format, false, false, text};
    // The file's own encoding cannot hold the text: UTF-8, on 保存 only when the user agrees.
    if (!另存) {
        const QString question = QStringLiteral("文本中有 %1 编码无法表示的字符。\n"
                                                "要把文件改为 UTF-8 编码保存吗？")
                                     .arg(encodingName);
        if (!platform::askYesNo(owner, question))
            return std::nullopt;
    }
    bool charsetChanged = false;
    const QString utf8Text = 声明为UTF8(text, &charsetChanged);
    const std::optional<QByteArray> utf8 = 编码文本(utf8Text, QByteArrayLiteral("UTF-8"), 源格式_.有BOM);
    if (!utf8) {
        platform::showMessage(owner, QStringLiteral("文本无法编码为 UTF-8，没有保存。"));
        return std::nullopt;
    }
    if (另存 && !已说明改用UTF8_) {
        已说明改用UTF8_ = true;
        QString note = QStringLiteral("文本中有 %1 编码无法表示的字符，已改用 UTF-8 编码保存。").arg(encodingName);
        if (charsetChanged)
            note += QStringLiteral("\n文件开头的 @charset 也已改为 \"UTF-8\"。");
        platform::showMessage(owner, note, platform::MessageIcon::Information);
    }
    format.编码 = QByteArrayLiteral("UTF-8");
    return 待写{*utf8, format, single && !另存, charsetChanged, utf8Text};
}

bool DocumentSaver::只写本文件(QWidget* owner) const
{
    if (方式_ != 1)
        return true;
    const QStringList texts = pane_.全部文本();
    for (qsizetype k = 0; k + 1 < texts.size(); ++k) {
        if (k < 基线文本_.size() && texts.at(k) == 基线文本_.at(k))
            continue;
        const QString name = pane_.表名 ? pane_.表名(k) : QString::number(k + 1);
        return platform::askYesNo(
            owner, QStringLiteral("导入的样式表“%1”也有修改，但保存只写这个文件本身（导入的样式表是另外的文件），"
                                  "导入样式表的修改不会保存。是否继续？")
                       .arg(name));
    }
    return true;
}

bool DocumentSaver::是源文件(const QString& path) const
{
    if (源路径_.isEmpty() || path.isEmpty())
        return false;
    if (path == 源路径_)
        return true;
    const QString a = QFileInfo(path).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(源路径_).canonicalFilePath();
}

bool DocumentSaver::磁盘与所读相同() const
{
    const QFileInfo info(源路径_);
    if (!磁盘已知_ || !info.isFile() || info.size() != 磁盘字节_.size())
        return false;
    bool read = false;
    return 读取(源路径_, &read) == 磁盘字节_ && read;
}

bool DocumentSaver::仍要覆盖(QWidget* owner)
{
    const QFileInfo info(源路径_);
    const QString name = 显示路径(源路径_);
    if (!info.exists()) {
        return platform::askYesNo(owner,
                                  QStringLiteral("文件“%1”已被其他程序删除或移走。\n要按本窗口中的内容重新创建它吗？").arg(name),
                                  {}, platform::MessageResult::No);
    }
    const QString when = info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (platform::askYesNo(owner,
                           QStringLiteral("文件“%1”在读入之后已被其他程序修改（修改时间 %2）。\n"
                                          "要用本窗口中的内容覆盖它吗？其他程序所做的修改将会丢失。")
                               .arg(name, when),
                           {}, platform::MessageResult::No))
        return true;
    if (重新打开_ && platform::askYesNo(owner,
                                       QStringLiteral("要重新打开文件“%1”，读入其他程序保存的内容吗？\n"
                                                      "本窗口中未保存的修改将会丢失。")
                                           .arg(name),
                                       {}, platform::MessageResult::No))
        重新打开_();
    return false;
}

bool DocumentSaver::可以替换(QWidget* owner, const QString& path, bool* 改变所有者)
{
    *改变所有者 = false;
    const 替换目标 target = 查看替换目标(path);
    if (!target.存在)
        return true;
    if (target.只读) {
        platform::showMessage(owner, 只读说明(path), platform::MessageIcon::Warning);
        return false;
    }
    if (!target.能保持所有者) {
        const QString question = QStringLiteral("文件“%1”属于 %2，本程序无法让保存后的文件保持这个所有者："
                                                "保存后它将属于 %3。\n是否仍要保存？")
                                     .arg(显示路径(path), target.所有者, target.本程序用户);
        if (!platform::askYesNo(owner, question, {}, platform::MessageResult::No))
            return false;
        *改变所有者 = true;
    }
    return true;
}

std::optional<DocumentSaver::待写> DocumentSaver::写出(QWidget* owner, const QString& path, bool 另存,
                                                  const QString& 失败说明)
{
    std::optional<待写> w = 准备字节(owner, 另存);
    if (!w)
        return std::nullopt;
    bool changeOwner = false;
    if (!可以替换(owner, path, &changeOwner))
        return std::nullopt;
    QString error;
    if (!写入字节文件(path, w->字节, &error, changeOwner)) {
        platform::showMessage(owner, 失败说明 + error);
        return std::nullopt;
    }
    return w;
}

void DocumentSaver::记下磁盘内容(const QString& path, const QByteArray& bytes)
{
    if (!是源文件(path))
        return;
    磁盘字节_ = bytes;
    磁盘已知_ = true;
}

bool DocumentSaver::保存(QWidget* owner, const QString& path)
{
    if (path.isEmpty())
        return false;
    if (方式_ != 1) {
        // The address box then holds a file count or a web address, not a file to write back to.
        platform::showMessage(owner, QStringLiteral("只有单个本地文件可以保存回原处，请使用“另存为”。"),
                              platform::MessageIcon::Warning);
        return false;
    }
    if (!可写回_) {
        // Writing the empty pane back would destroy a file that could not be read.
        platform::showMessage(owner,
                              QStringLiteral("这个文件没有成功读入，不能保存回原处（以免覆盖原文件）。"
                                             "请使用“另存为”。"),
                              platform::MessageIcon::Warning);
        return false;
    }
    if (!是源文件(path)) {
        // Only the file that was read is written back: never one the window has not read.
        platform::showMessage(owner,
                              QStringLiteral("“%1”不是这个窗口读入的文件，不能保存到那里。请使用“另存为”。")
                                  .arg(显示路径(path)),
                              platform::MessageIcon::Warning);
        return false;
    }
    return 写回(owner, path, true);
}

bool DocumentSaver::写回原文件(QWidget* owner, const QString& path)
{
    return 写回(owner, path, false);
}

bool DocumentSaver::写回(QWidget* owner, const QString& path, bool 询问确认)
{
    // A file another program changed since it was read is asked about instead of
    // "确认替换保存?"; a save that asked already (on closing) is asked only that.
    if (是源文件(path) && !磁盘与所读相同()) {
        if (!仍要覆盖(owner))
            return false;
    } else if (询问确认 && !platform::askYesNo(owner, QStringLiteral("确认替换保存?"))) {
        return false;
    }
    if (!只写本文件(owner))
        return false;
    const std::optional<待写> w = 写出(owner, path, false, QStringLiteral("保存失败，原文件保持不变。\n"));
    if (!w)
        return false;
    if (w->改为UTF8) {
        // The file is UTF-8 now: the pane shows the declaration as written into the file, and
        // the next saves splice from these bytes.
        if (w->声明已改) {
            const qsizetype label = QStringLiteral("@charset \"").size();
            const QStringList texts = pane_.全部文本();
            const QString& before = texts.back();
            pane_.替换(texts.size() - 1, label, before.indexOf(u'"', label), QStringLiteral("UTF-8"));
        }
        源格式_ = w->格式;
        原文本_ = pane_.全部文本().back();
        原字节_ = 原字节表::分析(w->字节, 源格式_.编码, 原文本_);
        拼接_.重置(原文本_.size());
        待同步_ = false;
    }
    记下磁盘内容(path, w->字节);
    记下基线();
    emit saved();
    return true;
}

bool DocumentSaver::另存到所选文件(QWidget* owner, const QString& 起点)
{
    if (!只写本文件(owner))
        return false;
    const QString chosen = platform::chooseSaveFile(owner, QStringLiteral("*.css|*.css|*.txt|*.txt"),
                                                    QStringLiteral("CSS"), 起点);
    if (chosen.isEmpty())
        return false;
    const QString path = 另存为路径(chosen);
    if (QFileInfo(path).isFile()
        && !platform::askYesNo(owner, QStringLiteral("文件“%1”已经存在。\n要替换它吗？").arg(显示路径(path)), {},
                               platform::MessageResult::No))
        return false;
    // The document's own file: that is 保存, with its check for changes made meanwhile.
    if (方式_ == 1 && 可写回_ && 是源文件(path))
        return 写回(owner, path, false);
    if (!写出(owner, path, true, QStringLiteral("另存为失败。\n")))
        return false;
    // A document of several files or a web page has no file of its own: what it was saved as
    // is its saved state. A single file still differs from its own file.
    if (方式_ != 1)
        记下基线();
    emit saved();
    return true;
}

bool DocumentSaver::关闭前保存(QWidget* owner, const QString& path, const QString& 起点)
{
    return 方式_ == 1 && 可写回_ ? 写回(owner, path, false) : 另存到所选文件(owner, 起点);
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
    if (!不算改动_)
        待同步_ = true;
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
