#pragma once
#include <QLoggingCategory>

// The chat client's diagnostics. The key is never written here.
Q_DECLARE_LOGGING_CATEGORY(lcChat)
