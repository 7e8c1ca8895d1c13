#pragma once
#include <QLoggingCategory>

// Diagnostics of the program, one category per concern.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcCommand)
Q_DECLARE_LOGGING_CATEGORY(lcMagick)
Q_DECLARE_LOGGING_CATEGORY(lcDocument)
// Scanner and camera: devices, their failures, frames that did not come.
Q_DECLARE_LOGGING_CATEGORY(lcAcquire)
// Recognised text and revealed messages: user content, so off unless asked for.
Q_DECLARE_LOGGING_CATEGORY(lcContent)
