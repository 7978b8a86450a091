#pragma once
// Local stylesheet files read into an engine document, with no browser: the document window's
// first two opening modes and the batch command's file runs.
#include <QString>
#include <QStringList>

namespace html {
class Document;
}

// Mode 1: the file's sheet into doc. Mode 2: every non-empty entry, in order, into the one
// document. Files that cannot be read are reported together through the dialog seam (in
// Chinese) and left out; false then.
bool 读入单个文件(html::Document& doc, const QString& 路径);
bool 读入多个文件(html::Document& doc, const QStringList& 多文件);
