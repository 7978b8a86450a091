#pragma once
// Local stylesheet files read into an engine document, with no browser: the document window's
// first two opening modes and the batch command's file runs.
//
// A file's @import rules are followed when they name local files: each imported sheet becomes
// a sheet of the document of its own, before the sheet that imports it, its own imports before
// it, as the cascade orders them. An import that would repeat a sheet of its own chain (a cycle)
// is named and not read again; an address on the network is named and not read (a local file
// reads only local files). Imported sheets share one budget: together at most as much as one
// local file may hold, and at most 500 of them.
#include <QString>
#include <QStringList>

namespace html {
class Document;
}

// Mode 1: the file's sheet into doc, after the sheets it imports. Mode 2: every non-empty entry,
// in order, into the one document. Files that cannot be read, imported ones included, are
// reported together through the dialog seam (in Chinese) and left out; false then. What the
// user should know besides (cycles, addresses not read) goes into the document's notes.
bool 读入单个文件(html::Document& doc, const QString& 路径);
bool 读入多个文件(html::Document& doc, const QStringList& 多文件);
