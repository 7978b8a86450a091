#include "document/form_sin_file.h"

FormSinFile::FormSinFile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSinFile"));
    setWindowTitle(QStringLiteral("编辑单个CSS文件"));
}

FormSinFile::~FormSinFile() = default;
