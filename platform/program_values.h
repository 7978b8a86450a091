#pragma once
// Program-wide values owned by the frame.
#include <QtGlobal>

// The setting "不显示编号": 0 = the regenerated text carries numbered banner lines.
// Read at start-up, changed by the options dialog, read at every regeneration.
extern qint16 隐藏编号分隔符;

// The stored setting "不显示编号" (group "设置"); a value that is not a whole number reads as 0.
qint16 读取不显示编号();
