// Handlers whose commands have not landed yet. Each is bound by name already
// and, until its command arrives, does nothing and returns true. A command that
// lands moves its handler out of this file into its own folder.
#include "app/winimageviewer.h"

#include <QCoreApplication>

#define PENDING(name) \
    bool winImageViewer::_##name##_Action() { return true; }
#define PENDING_INDEXED(name) \
    bool winImageViewer::_##name##_Action(qint64) { return true; }

// ---- Document commands and image information (document/) ----

#undef PENDING
#undef PENDING_INDEXED
