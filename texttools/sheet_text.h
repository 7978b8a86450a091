#pragma once
// A sheet's text as its file holds it, and the same text as a text pane holds it. The pane
// holds every line break (CR LF, CR, LF, U+2028, U+2029) as one position; the sheet's text keeps
// the breaks exactly as written. These functions carry changes made in the pane back into the
// sheet's text without touching anything the user did not change.
#include <QString>
#include <QStringView>

// Whether c is a line break or one half of one (CR, LF, U+2028, U+2029).
bool 是换行符(QChar c);

// The length of the line break that starts at i (0 when none): CR LF is one break of two.
// i must lie inside the text.
qsizetype 换行长度(QStringView text, qsizetype i);

// The text with every line break as "\n", as the pane reads it.
QString 面板形式(QStringView text);

// How many pane positions the text takes (a line break of any kind is one).
qsizetype 面板长度(QStringView text);

// The line-break convention of a text: its first line break ("\r\n", "\n" or "\r"), CR LF when
// it has none.
QString 文本换行(QStringView text);

// stored with the change that turned its pane form into paneText: the common beginning and end
// stay exactly as stored (their line breaks included); only the part in between is taken from
// paneText, its line breaks written as lineBreak.
QString 合入面板修改(const QString& stored, const QString& paneText, const QString& lineBreak);

// A replacement of [begin, end) of a sheet's text by newText, made so that it never splits a
// CR LF pair (the stretch grows by the pair's other half), and where it lands in the pane.
struct 片段替换 {
    qsizetype begin = 0;   // in the sheet's text
    qsizetype end = 0;
    QString text;          // what replaces [begin, end)
    qsizetype 面板起点 = 0;  // the same stretch in pane positions, counted from the sheet's start
    qsizetype 面板终点 = 0;
};
// begin and end are clamped to the text.
片段替换 对齐替换(const QString& text, qsizetype begin, qsizetype end, const QString& newText);
// The same without the pane positions (面板起点 and 面板终点 stay 0), for a caller that knows
// where the stretch lands in the pane without counting the text before it.
片段替换 对齐替换范围(const QString& text, qsizetype begin, qsizetype end, const QString& newText);
