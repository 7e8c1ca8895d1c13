#pragma once
#include "app/startup.h"
#include "app/winimageviewer.h"
#include "app/zelvinocr.h"
#include "platform/backgroundwork.h"
#include "platform/scriptedui.h"

#include <QCryptographicHash>
#include <QTimer>
#include <functional>

// A picture's pixels, as ARGB32, in a few characters.
inline QString pixelDigest(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QByteArray bytes(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes());
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Runs the program as main() does, with the picture named on the command
// line, and calls step once start-up shows the main window with it, as a
// user would wait for it.
inline int runProgramThen(int argc, char** argv, std::function<void(winImageViewer*)> step)
{
    ZelvinOCR app(argc, argv);
    app.documentArguments = app.arguments().mid(1);
    Ui::install(std::make_unique<ScriptedUi>());
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [poll, step] {
        winImageViewer* main = SharedInstance<winImageViewer>::existing();
        if (!main || !main->isVisible() || main->mypict.isNull() || BackgroundWork::busy())
            return;
        poll->stop();
        step(main);
    });
    poll->start(10);
    return Startup::_Main(app, argv[0]);
}
