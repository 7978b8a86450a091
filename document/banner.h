#pragma once
// The banner picture in the document window's header, drawn by code.
#include <QPixmap>
#include <QSize>

QPixmap 绘制横幅(const QSize& size, qreal devicePixelRatio = 1.0);
