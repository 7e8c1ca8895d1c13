#include "platform/logging.h"

// Warnings and above unless QT_LOGGING_RULES asks for more ("zelvin.*.debug=true").
Q_LOGGING_CATEGORY(lcApp, "zelvin.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCommand, "zelvin.command", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMagick, "zelvin.magick", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDocument, "zelvin.document", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAcquire, "zelvin.acquire", QtWarningMsg)
Q_LOGGING_CATEGORY(lcContent, "zelvin.content", QtCriticalMsg)
