/*
 * Builds the program's icon from the PNG resources, one picture per file, and gives the desktop id
 * from QH_APP_ID.
 */
#include "data/program_identity.h"

#include <QDir>

QIcon 程序图标()
{
    QIcon icon;
    const QDir folder(QStringLiteral(":/qinghe/icons"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        // The file name without ".png" is the side in pixels: "48.png" gives 48.
        const int size = QStringView(name).chopped(4).toInt();
        icon.addFile(folder.filePath(name), QSize(size, size));
    }
    return icon;
}

QString 桌面标识()
{
    return QStringLiteral(QH_APP_ID);
}
