// Commands that write the picture out (Save, Save As, Export to PDF, Print)
// do their encoding, composing and writing on the worker: the main window
// shows its busy label and repaints meanwhile, and the user's input is dropped.
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "document/winpdfview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QSlider>
#include <QTemporaryDir>

namespace {

enum class Command { Save, SaveAs, ExportPdf, Print };

// Answers the printer dialog by sending the job to a PDF file.
class PrintToFileUi : public ScriptedUi {
public:
    bool printDialog(QPrinter& printer, QWidget* parent) override
    {
        const bool ok = ScriptedUi::printDialog(printer, parent);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printPath);
        return ok;
    }
    QString printPath;
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Command)

class FileWorkTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    PrintToFileUi* m_ui = nullptr;
    std::unique_ptr<Ui> m_previous;

    // A window on the screen with the keyboard, its slider at 150 %, its
    // document loaded from a PNG file.
    winImageViewer* activeWindowFromFile(const QString& name, const QImage& picture)
    {
        const QString path = TestSupport::writePicture(m_dir.filePath(name), picture);
        winImageViewer* w = TestSupport::freshMainWindow({path});
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qFatal("the main window did not become active");
        w->sldZoom->setValue(150);
        return w;
    }

    static void trigger(winImageViewer* w, Command command)
    {
        const char* item = "";
        switch (command) {
        case Command::Save: item = "FileSave"; break;
        case Command::SaveAs: item = "FileSaveAs"; break;
        case Command::ExportPdf: item = "FileExporttoPDF"; break;
        case Command::Print: item = "FilePrint"; break;
        }
        w->menuItem(QString::fromLatin1(item))->trigger();
    }

private slots:
    void init()
    {
        auto ui = std::make_unique<PrintToFileUi>();
        m_ui = ui.get();
        m_previous = Ui::install(std::move(ui));
    }
    void cleanup()
    {
        Ui::install(std::move(m_previous));
        m_ui = nullptr;
        delete winPDFView::existing();
    }

    void writingRunsOnTheWorker_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("works");
        QTest::newRow("Save, PNG") << Command::Save << "doc.png" << 1;
        QTest::newRow("Save, JPEG") << Command::Save << "doc.jpg" << 1;
        QTest::newRow("Save As, PNG") << Command::SaveAs << "other.png" << 1;
        QTest::newRow("Save As, TIFF") << Command::SaveAs << "other.tif" << 1;
        // Composing the page, then writing the chosen file.
        QTest::newRow("Export to PDF") << Command::ExportPdf << "doc.pdf" << 2;
        QTest::newRow("Print to a PDF file") << Command::Print << "printed.pdf" << 1;
    }

    void writingRunsOnTheWorker()
    {
        QFETCH(Command, command);
        QFETCH(QString, target);
        QFETCH(int, works);
        const QImage picture = TestSupport::pattern(64, 48);
        const QString path = m_dir.filePath(target);
        QFile::remove(path);
        // Save writes the document's own file, whatever format its name gives.
        winImageViewer* w = activeWindowFromFile(command == Command::Save ? target : QStringLiteral("source.png"),
                                                 picture);
        if (command == Command::Save)
            QFile::remove(path);
        m_ui->saveAnswers << path;
        m_ui->pageSetupAnswers << true;
        m_ui->printAnswers << true;
        m_ui->printPath = path;
        const QImage before = w->mypict;

        const TestSupport::WorkWatch watch(w);
        trigger(w, command);

        QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.join(u'\n')));
        QCOMPARE(watch.works().size(), works);
        QVERIFY(watch.allRanInTheBackground());
        QVERIFY(!w->lblWorking->isVisible());
        // The click on "Set to 100%" given meanwhile never ran.
        QCOMPARE(w->sldZoom->value(), 150);
        QCOMPARE(w->mypict, before);
        const QByteArray written = contents(path);
        if (command == Command::ExportPdf || command == Command::Print) {
            QVERIFY(written.startsWith("%PDF-"));
        } else {
            const QImage read = QImage::fromData(written).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(read.size(), picture.size());
            if (!target.endsWith(QLatin1String(".jpg")))
                QCOMPARE(read, picture);
        }
    }

    void failedWriteOnTheWorkerIsReported_data()
    {
        QTest::addColumn<Command>("command");
        QTest::newRow("Save") << Command::Save;
        QTest::newRow("Save As") << Command::SaveAs;
    }

    // A folder in the way: the new file is written beside it, the rename
    // over it fails. The message comes as before, the folder and the
    // document stay, and the document keeps its name.
    void failedWriteOnTheWorkerIsReported()
    {
        QFETCH(Command, command);
        winImageViewer* w = activeWindowFromFile(QStringLiteral("kept.png"), TestSupport::pattern(16, 12));
        const QString kept = w->OriginalFile;
        const QString blocked = m_dir.filePath(QStringLiteral("blocked.png"));
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
        if (command == Command::Save)
            w->OriginalFile = blocked;
        m_ui->saveAnswers << blocked;
        const QImage before = w->mypict;
        const QString title = w->windowTitle();

        const TestSupport::WorkWatch watch(w);
        trigger(w, command);

        QCOMPARE(watch.works().size(), 1);
        QVERIFY(watch.works().first().offGuiThread);
        QVERIFY(watch.works().first().busyLabel);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages.first().startsWith(QStringLiteral("Error saving file: ")),
                 qPrintable(m_ui->messages.first()));
        QVERIFY(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
        QCOMPARE(w->mypict, before);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->OriginalFile, command == Command::Save ? blocked : kept);
        QVERIFY(!w->lblWorking->isVisible());
        // No temporary file is left beside the target.
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{QStringLiteral("blocked.png.*")}, QDir::Files).size(), 0);
    }
};

ZELVIN_TEST_MAIN(FileWorkTest)
#include "tst_filework.moc"
