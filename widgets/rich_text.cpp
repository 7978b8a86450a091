#include "widgets/rich_text.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace rich_text {

namespace {

// The block format property that marks a paragraph continuing the line before it.
constexpr int kContinuesLine = QTextFormat::UserProperty + 0x5c1;

bool 是换行(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The paragraph format without the mark of a continuing piece.
QTextBlockFormat 段格式(QTextBlockFormat format)
{
    format.clearProperty(kContinuesLine);
    return format;
}

// How many characters of text from at, at most room, go into a piece: up to a "}", ";", ","
// or space in the last quarter of the room when there is one, never ending inside a surrogate
// pair.
qsizetype 切点(QStringView text, qsizetype at, qsizetype room)
{
    for (qsizetype end = at + room; end > at + room - room / 4; --end) {
        const QChar c = text[end - 1];
        if (c == u'}' || c == u';' || c == u',' || c == u' ')
            return end - at;
    }
    if (room > 1 && text[at + room - 1].isHighSurrogate())
        return room - 1;
    return room;
}

const LineHeightLayout* 面板布局(const QTextDocument* doc)
{
    return qobject_cast<const LineHeightLayout*>(doc->documentLayout());
}

// A document of this many characters and more is deleted on a worker thread: freeing the
// paragraphs and layouts of tens of millions of characters would hold the window for tens of
// milliseconds (a click on a rule replaces the regenerated text of a big table).
constexpr int kDeleteElsewhereFrom = 1024 * 1024;

void 删除文档(QTextDocument* doc)
{
    if (doc->characterCount() < kDeleteElsewhereFrom) {
        delete doc;
        return;
    }
    doc->setParent(nullptr);
    doc->moveToThread(nullptr);  // no thread's events reach it any more
    QThreadPool::globalInstance()->start([doc] { delete doc; });
}

}  // namespace

QString 统一换行(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    // One pass (replacing "\r\n" in place moves the rest of the text at every match: a text of
    // millions of lines would take minutes).
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* from = text.constData();
    const QChar* const end = from + text.size();
    while (from != end) {
        if (*from == u'\r') {
            *to++ = u'\n';
            if (++from != end && *from == u'\n')
                ++from;
        } else {
            *to++ = *from++;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

QString 文档文本(const QString& text)
{
    QString out = 统一换行(text);
    int line = 0;
    for (QChar& c : out) {
        if (c == u'\n' && ++line % kLinesPerParagraph != 0)
            c = QChar::LineSeparator;
    }
    return out;
}

bool 是续段(const QTextBlock& block)
{
    return block.isValid() && block.position() > 0 && block.blockFormat().boolProperty(kContinuesLine);
}

// ---------------------------------------------------------------------------------------------
// The layout

LineHeightLayout::LineHeightLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

QRectF LineHeightLayout::blockBoundingRect(const QTextBlock& block) const
{
    // The plain-text layout lays the block out when it has no lines yet.
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isValid() || !block.isVisible())
        return rect;
    const QTextBlockFormat format = block.blockFormat();
    if (format.lineHeightType() != QTextBlockFormat::FixedHeight || format.lineHeight() <= 0)
        return rect;
    // Every line of the paragraph stands exactly one line height below the one before; the
    // view draws and hit-tests the lines where they stand.
    QTextLayout* layout = block.layout();
    const qreal height = format.lineHeight();
    const int lines = layout->lineCount();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout->lineAt(i);
        if (line.y() != i * height)
            line.setPosition(QPointF(line.x(), i * height));
    }
    qreal total = lines * height;
    if (!block.next().isValid())
        total += document()->documentMargin();
    rect.setHeight(total);
    return rect;
}

void LineHeightLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The soft breaks in the old stretch go, those behind it move; the paragraphs that start in
    // the new stretch are looked at again.
    const auto first = std::lower_bound(续段_.begin(), 续段_.end(), from);
    const auto last = std::upper_bound(first, 续段_.end(), from + charsRemoved);
    const int shift = charsAdded - charsRemoved;
    for (auto it = last; it != 续段_.end(); ++it)
        *it += shift;
    std::vector<int> found;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= from + charsAdded;
         block = block.next()) {
        if (block.position() >= from && 是续段(block))
            found.push_back(block.position());
    }
    const auto at = 续段_.erase(first, last);
    续段_.insert(at, found.begin(), found.end());
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

const std::vector<int>& 续段位置(const QTextDocument* doc)
{
    if (const LineHeightLayout* layout = 面板布局(doc))
        return layout->续段();
    // A document no pane shows: found anew.
    thread_local std::vector<int> found;
    found.clear();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (是续段(block))
            found.push_back(block.position());
    }
    return found;
}

qsizetype 文本索引(const QTextDocument* doc, int position)
{
    const std::vector<int>& breaks = 续段位置(doc);
    return position - (std::upper_bound(breaks.begin(), breaks.end(), position) - breaks.begin());
}

int 文档位置(const QTextDocument* doc, qsizetype index, bool afterBreak)
{
    // The soft break before the block at breaks[k] stands at index breaks[k] - (k + 1) of the
    // text; these indices never decrease.
    const std::vector<int>& breaks = 续段位置(doc);
    const int* const base = breaks.data();
    const auto before = std::partition_point(breaks.begin(), breaks.end(), [&](const int& b) {
        const qsizetype at = b - (&b - base) - 1;
        return afterBreak ? at <= index : at < index;
    });
    return int(index + (before - breaks.begin()));
}

// ---------------------------------------------------------------------------------------------
// Writing

文本写入::文本写入(QTextCursor& cursor)
    : cursor_(cursor), 段格式_(段格式(cursor.blockFormat())), 续段格式_(段格式_), 段长_(cursor.positionInBlock())
{
    续段格式_.setProperty(kContinuesLine, true);
}

文本写入::~文本写入()
{
    送出();
    // Written into a paragraph, the text's last paragraph goes on with the rest of that one:
    // when they make a long paragraph together, the rest goes on in a piece of its own.
    if (cursor_.block().length() > 2 * kPieceLength && !cursor_.atBlockStart() && !cursor_.atBlockEnd())
        cursor_.insertBlock(续段格式_, 格式_);
}

int 文本写入::位置()
{
    送出();
    return cursor_.position();
}

void 文本写入::送出()
{
    if (待写_.isEmpty())
        return;
    cursor_.insertText(待写_, 格式_);
    待写_.resize(0);
}

void 文本写入::新段(bool 续段)
{
    送出();
    cursor_.insertBlock(续段 ? 续段格式_ : 段格式_, 格式_);
    段长_ = 0;
    段内换行_ = 0;
}

void 文本写入::换行()
{
    // A real line break stays inside the paragraph while the paragraph has room, or starts a
    // new one; it is in the format of the text it belongs to.
    if (段内换行_ + 1 >= kLinesPerParagraph || 段长_ >= kPieceLength - kPieceLength / 4) {
        新段(false);
    } else {
        待写_.append(QChar::LineSeparator);
        ++段长_;
        ++段内换行_;
    }
}

void 文本写入::写(QStringView text, const QTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    if (format != 格式_) {
        送出();
        格式_ = format;
    }
    qsizetype at = 0;
    for (;;) {
        qsizetype end = at;
        while (end < text.size() && !是换行(text[end]))
            ++end;
        写行(text.sliced(at, end - at));
        if (end == text.size())
            return;
        换行();
        at = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
        if (at == text.size())
            return;
    }
}

void 文本写入::写行(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size()) {
        const qsizetype rest = line.size() - at;
        const qsizetype room = kPieceLength - 段长_;
        if (rest <= room) {
            待写_.append(line.sliced(at));
            段长_ += rest;
            return;
        }
        // The line goes on in a piece of its own.
        if (room < kPieceLength / 4) {
            新段(true);
            continue;
        }
        const qsizetype cut = 切点(line, at, room);
        待写_.append(line.sliced(at, cut));
        at += cut;
        新段(true);
    }
}

std::unique_ptr<QTextDocument> 新文档(const QFont& defaultFont)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentLayout(new LineHeightLayout(doc.get()));
    doc->setDefaultFont(defaultFont);
    return doc;
}

// ---------------------------------------------------------------------------------------------
// The pane

TextPane::TextPane(QWidget* parent) : QPlainTextEdit(parent) {}

void TextPane::keyPressEvent(QKeyEvent* event)
{
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    const QTextBlock block = cursor.block();
    const bool editable = !isReadOnly();
    const auto moveBy = [&](int to, QTextCursor::MoveMode mode) {
        cursor.setPosition(to, mode);
        setTextCursor(cursor);
    };
    if (editable && event == QKeySequence::InsertParagraphSeparator && 是续段(block)) {
        // A new paragraph in a piece would continue the line; Enter starts a real one.
        cursor.insertBlock(段格式(cursor.blockFormat()), cursor.charFormat());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    const bool keep = event == QKeySequence::SelectNextChar || event == QKeySequence::SelectPreviousChar;
    const QTextCursor::MoveMode mode = keep ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (event == QKeySequence::MoveToNextChar || event == QKeySequence::SelectNextChar
        || (editable && event == QKeySequence::Delete && !cursor.hasSelection())) {
        // The soft break behind the caret is stepped over as if it were not there.
        if (cursor.atBlockEnd() && 是续段(block.next()))
            moveBy(position + 1, event == QKeySequence::Delete ? QTextCursor::MoveAnchor : mode);
    } else if (event == QKeySequence::MoveToPreviousChar || event == QKeySequence::SelectPreviousChar
               || (editable && event->key() == Qt::Key_Backspace && !cursor.hasSelection())) {
        if (cursor.atBlockStart() && 是续段(block))
            moveBy(position - 1, event->key() == Qt::Key_Backspace ? QTextCursor::MoveAnchor : mode);
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* TextPane::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(选区原文(textCursor()));
    return data;
}

void TextPane::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    const QTextCharFormat format = cursor.charFormat();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    {
        文本写入 writer(cursor);
        writer.写(source->text(), format);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void 插入文本(QPlainTextEdit* pane, const QString& text)
{
    QTextCursor cursor = pane->textCursor();
    cursor.beginEditBlock();
    {
        文本写入 writer(cursor);
        writer.写(text, pane->currentCharFormat());
    }
    cursor.endEditBlock();
    pane->setTextCursor(cursor);
}

void 换上文档(QPlainTextEdit* pane, std::unique_ptr<QTextDocument> document, int caret,
              const QTextCharFormat& typing)
{
    QTextDocument* doc = document.release();
    doc->setParent(pane);
    // The pane shows only documents with the plain-text layout (新文档 gives them one).
    if (qobject_cast<LineHeightLayout*>(doc->documentLayout()) == nullptr)
        doc->setDocumentLayout(new LineHeightLayout(doc));
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    // The pane deletes a document of its own making; one handed in here is deleted here.
    QTextDocument* previous = pane->document();
    const bool ours = previous != nullptr && previous->parent() == pane;
    pane->setDocument(doc);
    if (ours)
        删除文档(previous);
    QTextCursor cursor(doc);
    cursor.setPosition(std::clamp(caret, 0, doc->characterCount() - 1));
    pane->setTextCursor(cursor);
    pane->setCurrentCharFormat(typing);
}

void 填入文本片段(QPlainTextEdit* pane, const QList<文本片段>& pieces, int caret)
{
    const QTextCharFormat base = pane->currentCharFormat();

    // The text is built in a document that no view shows yet: inserting or formatting a large
    // text inside a shown pane would lay it out again after every change.
    std::unique_ptr<QTextDocument> doc = 新文档(pane->font());
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    QTextCharFormat last = base;
    {
        文本写入 writer(cursor);
        for (const 文本片段& piece : pieces) {
            last = base;
            last.merge(piece.format);
            writer.写(piece.text, last);
        }
    }
    cursor.endEditBlock();
    换上文档(pane, std::move(doc), caret, last);
}

// ---------------------------------------------------------------------------------------------
// Documents built on a worker

后台文档::后台文档(QList<文本片段> pieces, QFont defaultFont) : pieces_(std::move(pieces))
{
    开始(
        [this](文本写入& writer) {
            for (const 文本片段& piece : pieces_) {
                starts_.append(writer.位置());
                writer.写(piece.text, piece.format);
            }
        },
        std::move(defaultFont));
}

后台文档::后台文档(std::function<QList<文本片段>()> produce, QFont defaultFont)
{
    开始(
        [this, produce = std::move(produce)](文本写入& writer) {
            const QList<文本片段> pieces = produce();
            for (const 文本片段& piece : pieces) {
                starts_.append(writer.位置());
                writer.写(piece.text, piece.format);
            }
        },
        std::move(defaultFont));
}

后台文档::后台文档(std::function<void(文本写入&)> write, QFont defaultFont)
{
    开始(std::move(write), std::move(defaultFont));
}

void 后台文档::开始(std::function<void(文本写入&)> write, QFont font)
{
    QThread* const owner = QThread::currentThread();
    worker_ = std::thread([this, owner, write = std::move(write), font = std::move(font)] {
        std::unique_ptr<QTextDocument> doc = 新文档(font);
        doc->setUndoRedoEnabled(false);
        // One edit block, and the plain-text layout measures nothing until a view shows the
        // document.
        QTextCursor cursor(doc.get());
        cursor.beginEditBlock();
        {
            文本写入 writer(cursor);
            write(writer);
        }
        cursor.endEditBlock();
        doc->moveToThread(owner);
        document_ = std::move(doc);
        完成_.完成();
    });
}

bool 后台文档::已完成()
{
    return 完成_.已完成();
}

void 后台文档::完成时(QObject* context, std::function<void()> ready)
{
    完成_.完成时(context, std::move(ready));
}

后台文档::~后台文档()
{
    if (worker_.joinable())
        worker_.join();
    if (document_ != nullptr)
        删除文档(document_.release());  // built and never taken
}

std::unique_ptr<QTextDocument> 后台文档::取出(QList<int>* starts)
{
    if (worker_.joinable())
        worker_.join();
    if (starts != nullptr)
        *starts = starts_;
    return std::move(document_);
}

// ---------------------------------------------------------------------------------------------
// Formats and texts

void 设置粗体(QPlainTextEdit* pane, bool bold)
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    pane->mergeCurrentCharFormat(f);
}

void 设置颜色(QPlainTextEdit* pane, const QColor& colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    pane->mergeCurrentCharFormat(f);
}

void 设置字号(QPlainTextEdit* pane, double points)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    pane->mergeCurrentCharFormat(f);
}

namespace {

// text read from document position from on: the separators of the soft breaks (the one before
// each position of breaks in (from, from + text.size()]) are taken out, the other paragraph
// and line separators become "\n".
void 去掉续段(QString& text, int from, const std::vector<int>& breaks)
{
    auto next = std::upper_bound(breaks.begin(), breaks.end(), from);
    QChar* const out = text.data();
    qsizetype written = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (next != breaks.end() && from + i == *next - 1) {
            ++next;
            continue;
        }
        const QChar c = out[i];
        out[written++] = c == QChar::ParagraphSeparator || c == QChar::LineSeparator ? QChar(u'\n') : c;
    }
    text.truncate(written);
}

}  // namespace

QString 文档原文(const QTextDocument* document)
{
    QString text = document->toRawText();
    去掉续段(text, 0, 续段位置(document));
    return text;
}

QString 选区原文(const QTextCursor& cursor)
{
    if (!cursor.hasSelection() || cursor.document() == nullptr)
        return QString();
    QString text = cursor.selectedText();
    去掉续段(text, cursor.selectionStart(), 续段位置(cursor.document()));
    return text;
}

QString 面板文本(const QPlainTextEdit* pane)
{
    const QString text = 文档原文(pane->document());
    // One pass: QString::replace would move the rest of the text again for every thousand breaks.
    QString out;
    out.reserve(text.size() + text.count(u'\n'));
    for (const QChar c : text) {
        if (c == u'\n')
            out.append(u'\r');
        out.append(c);
    }
    return out;
}

void 设置面板文本(QPlainTextEdit* pane, const QString& text)
{
    pane->setCurrentCharFormat(QTextCharFormat());
    填入文本片段(pane, {{text, QTextCharFormat()}}, 0);
}

int 文本索引转面板位置(const QString& crlfText, qsizetype index)
{
    const qsizetype end = std::min(index, crlfText.size());
    qsizetype crlf = 0;
    for (qsizetype i = 0; i + 1 < end; ++i)
        if (crlfText.at(i) == u'\r' && crlfText.at(i + 1) == u'\n')
            ++crlf;
    return int(index - crlf);
}

}  // namespace rich_text
