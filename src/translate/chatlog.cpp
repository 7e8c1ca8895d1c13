#include "translate/chatlog.h"

// Refused messages, usage lines and JSON faults are info; failed requests warn.
Q_LOGGING_CATEGORY(lcChat, "zelvin.chat", QtWarningMsg)
