#pragma once

#include <QLoggingCategory>

// Debug output of the platform layer. Never log the app key, a password or a token.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
