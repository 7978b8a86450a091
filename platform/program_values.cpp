#include "platform/program_values.h"

qint16 隐藏编号分隔符 = 0;
