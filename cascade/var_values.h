#pragma once
// var() references in a value, and the value with them replaced by what the custom properties
// hold on an element (or their fallbacks), to show what a declaration comes to.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace cascade {

// Whether the value holds a var() reference.
bool hasVariables(QStringView value);

// The custom properties the value refers to (fallbacks included), each once, in order.
QStringList variablesIn(QStringView value);

// The value with every var(--x, fallback) replaced: by lookup("--x") when it is not empty, else
// by the fallback (itself with its references replaced), else by "" and *undefined set. References
// nested deeper than a budget are left as written.
QString substituteVariables(QStringView value, const std::function<QString(const QString&)>& lookup,
                            bool* undefined = nullptr);

}  // namespace cascade
