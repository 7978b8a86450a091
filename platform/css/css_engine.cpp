#include "platform/css/css_engine.h"
