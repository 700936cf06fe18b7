#include "runtime/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "selvor.platform", QtInfoMsg)
