#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcApp, "zelvin.app")
Q_LOGGING_CATEGORY(lcCommand, "zelvin.command")
Q_LOGGING_CATEGORY(lcMagick, "zelvin.magick")
Q_LOGGING_CATEGORY(lcDocument, "zelvin.document")
Q_LOGGING_CATEGORY(lcContent, "zelvin.content", QtCriticalMsg)
