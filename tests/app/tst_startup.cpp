#include "testsupport.h"

#include "app/winimageviewer.h"

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void opensTheMainWindow()
    {
        winImageViewer* window = TestSupport::freshMainWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Zelvin OCR"));
    }
};

ZELVIN_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
