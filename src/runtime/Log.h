#pragma once

#include <QLoggingCategory>

// Debug output of the platform layer. Never log the app key, a password or a token.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
// Server values that the loose rules can't read as asked (a list where a text was
// expected, an unreadable colour).
Q_DECLARE_LOGGING_CATEGORY(lcRecords)
