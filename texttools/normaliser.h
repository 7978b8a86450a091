#pragma once
// The text normaliser behind "规范化": the whole text is joined into one line with single
// spaces, then broken again after every ";", "{", "}" and "*/", with an empty line after
// every "}". Line breaks written are CR LF.
#include <QString>

QString 规范化文本(const QString& text);
