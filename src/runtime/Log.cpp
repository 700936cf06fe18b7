/*
 * Defines the logging categories; lcPlatform drops debug messages unless a logging rule enables
 * them.
 */
#include "runtime/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "selvor.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRecords, "selvor.records")
