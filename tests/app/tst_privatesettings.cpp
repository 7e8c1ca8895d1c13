#include "testsupport.h"

#include "platform/ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

QTemporaryDir* g_config = nullptr; // the user's settings folder for this run

// Closes the next modal dialog as soon as it is up, as Escape does.
void rejectNextDialog()
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            dialog->reject();
        }
    });
    poll->start(10);
}

} // namespace

using DialogCall = std::function<void()>;
Q_DECLARE_METATYPE(DialogCall)

class PrivateSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QDir config(g_config->path());
        for (const QString& name : config.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            QFile::remove(config.filePath(name));
    }

    // Qt's dialogs write their state (last folder, history, custom colours)
    // to the user's settings; the program stores nothing between runs.
    void dialogsLeaveNoSettingsBehind_data()
    {
        QTest::addColumn<DialogCall>("open");
        const QString folder = QDir::tempPath();
        QTest::newRow("open") << DialogCall([folder] {
            Ui::instance().openFileName(nullptr, QStringLiteral("Open"), folder, QStringLiteral("Pictures (*.png)"));
        });
        QTest::newRow("save") << DialogCall([folder] {
            Ui::instance().saveFileName(nullptr, QStringLiteral("Save As"), folder + QStringLiteral("/a.png"),
                                        QStringLiteral("PNG (*.png)"));
        });
        QTest::newRow("colour") << DialogCall([] {
            QColorDialog::setCustomColor(0, Qt::red);
            Ui::instance().chooseColor(nullptr, Qt::blue, QStringLiteral("Colour"));
        });
    }

    void dialogsLeaveNoSettingsBehind()
    {
        QFETCH(DialogCall, open);
        auto previous = Ui::install(std::make_unique<QtUi>());
        rejectNextDialog();
        open();
        Ui::install(std::move(previous));
        QCOMPARE(QDir(g_config->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

int main(int argc, char** argv)
{
    // Before anything reads where the user's settings live.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    g_config = &config;
    PrivateSettingsTest test;
    return TestSupport::run(argc, argv, &test);
}

#include "tst_privatesettings.moc"
