#pragma once
// A document window for one stylesheet file, filled as the frame fills it before showing it.
#include "document/form_sin_file.h"

#include <QFileInfo>
#include <memory>

inline std::unique_ptr<FormSinFile> 单文件窗口(const QString& path)
{
    auto w = std::make_unique<FormSinFile>();
    const QFileInfo info(path);
    w->文件路径 = path;
    w->纯文件名 = info.completeBaseName();
    w->文件类型 = info.suffix();
    w->文件名 = info.fileName();
    w->处理单个文件 = 1;
    return w;
}
