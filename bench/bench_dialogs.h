#pragma once
// What the window benchmarks share for the dialogs: nobody is there to
// answer, so the open-file dialogs answer with the file measured and the other dialogs are
// cancelled; what a message box answers is each benchmark's own.
#include "platform/dialogs.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class 基准对话框 : public platform::Dialogs {
public:
    explicit 基准对话框(QString path) : path_(std::move(path)) {}

    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&) override { return path_; }
    QStringList openFiles(QWidget*, const QString&) override { return {path_}; }
    QString saveFile(QWidget*, const QString&, const QString&) override { return {}; }

private:
    QString path_;
};
