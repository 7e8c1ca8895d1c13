#include "testsupport.h"

#include "ocrtesthelpers.h"

#include "app/winimageviewer.h"
#include "ocr/winpagesegentationmode.h"
#include "platform/tempfolder.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace OcrTest;

class OcrSegmentationTest : public QObject {
    Q_OBJECT

private:
    winImageViewer* main = nullptr;
    QPointer<winPageSegentationMode> shown;
    int openedRow = -1;

    // Chooses the menu item; act runs on the dialog once it is up.
    void openDialog(const std::function<void(winPageSegentationMode*)>& act)
    {
        shown.clear();
        openedRow = -1;
        QTimer::singleShot(0, this, [this, act] {
            auto* dialog = qobject_cast<winPageSegentationMode*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog;
            openedRow = dialog->pumSegmentation->currentIndex();
            act(dialog);
        });
        main->OCRSetSegmentationMode()->trigger();
        QVERIFY(shown.isNull()); // gone once closed: a new one every time
    }

private slots:
    // One main window for the whole run: closing one ends the application's
    // event loop, after which no modal dialog would run any more.
    void initTestCase() { main = TestSupport::freshMainWindow(); }
    void init()
    {
        TestSupport::resetUi();
        main->PageSegmentation = 2;
        main->PageSegmentationSelected = 0;
        main->ModalResult = 0;
    }
    void cleanup() { closeResultWindows(); }

    void form()
    {
        openDialog([](winPageSegentationMode* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Zelvin OCR - Page Segentation Mode"));
            QCOMPARE(d->size(), QSize(600, 185));
            QCOMPARE(d->Label1->text(), QStringLiteral("Choose a Page Segmentation Mode"));
            QVERIFY(d->Label2->text().startsWith("OSD stands for Orientation and Script Detection."));
            QCOMPARE(d->pumSegmentation->count(), 12);
            QCOMPARE(d->btnOK->text(), QStringLiteral("OK"));
            QCOMPARE(d->btnCancel->text(), QStringLiteral("Cancel"));
            d->btnCancel->click();
        });
        QCOMPARE(openedRow, 2); // the starting mode 2
    }

    // OK takes the row's mode; the next opening shows it again.
    void okTakesMode_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("mode");
        QTest::newRow("first row") << 0 << 0;
        QTest::newRow("unchanged") << 2 << 2;
        QTest::newRow("single character") << 8 << 10;
        QTest::newRow("sparse") << 9 << 11;
        QTest::newRow("raw line") << 11 << 13;
    }
    void okTakesMode()
    {
        QFETCH(int, row);
        QFETCH(int, mode);
        openDialog([row](winPageSegentationMode* d) {
            d->pumSegmentation->setCurrentIndex(row);
            d->btnOK->click();
        });
        QCOMPARE(main->PageSegmentation, mode);
        QCOMPARE(main->PageSegmentationSelected, mode);
        QCOMPARE(main->ModalResult, 1);
        openDialog([](winPageSegentationMode* d) { d->btnCancel->click(); });
        QCOMPARE(openedRow, row);
    }

    // Cancel, Escape and the close box change nothing, even when the last
    // dialog left an OK behind and the selected mode differs.
    void otherWaysOutChangeNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void otherWaysOutChangeNothing()
    {
        QFETCH(QString, way);
        main->PageSegmentation = 6;
        main->PageSegmentationSelected = 0;
        main->ModalResult = 1;
        openDialog([way](winPageSegentationMode* d) {
            d->pumSegmentation->setCurrentIndex(9);
            if (way == "cancel")
                d->btnCancel->click();
            else if (way == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        QCOMPARE(openedRow, 5);
        QCOMPARE(main->PageSegmentation, 6);
        QCOMPARE(main->PageSegmentationSelected, 0);
        QCOMPARE(main->ModalResult, 0);
    }

    // The chosen mode is the one the next run hands to the engine; an open
    // result window keeps its text.
    void modeAppliesToNextRun()
    {
        main->mypict = wordsPicture();
        WindowOCR* before = newResultWindow([this] { main->DoOcrEnglish(1)->trigger(); });
        QVERIFY(before);
        const QString earlier = before->EditField1->toPlainText();

        openDialog([](winPageSegentationMode* d) {
            d->pumSegmentation->setCurrentIndex(7); // a single word
            d->btnOK->click();
        });
        QCOMPARE(main->PageSegmentation, 8);
        WindowOCR* after = newResultWindow([this] { main->DoOcrEnglish(1)->trigger(); });
        QVERIFY(after);
        QCOMPARE(after->EditField1->toPlainText(),
                 commandLineText(TempFolder::filePath("tempimage.png"), "eng", 8));
        QCOMPARE(before->EditField1->toPlainText(), earlier);
    }
};

ZELVIN_TEST_MAIN(OcrSegmentationTest)
#include "tst_segmentation.moc"
