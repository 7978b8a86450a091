/*
 * Defines a program-wide value; the reader returns the stored setting without assigning it.
 */
#include "platform/program_values.h"

#include "platform/settings.h"

qint16 隐藏编号分隔符 = 0;

qint16 读取不显示编号()
{
    bool ok = false;
    const qint16 value = platform::readSetting(QStringLiteral("不显示编号"), QStringLiteral("0"))
                             .toString()
                             .trimmed()
                             .toShort(&ok);
    // "40000" exceeds qint16, so toShort fails and 0 is returned.
    return ok ? value : qint16(0);
}
