// A library that resets signal dispositions from its own threads (SANE's
// readers do) does not take the program's handling away for good.
#include "testsupport.h"

#include "platform/terminationsignals.h"

#include <csignal>
#include <thread>

namespace {

using Handler = void (*)(int);

Handler handlerOf(int number)
{
    struct sigaction now = {};
    ::sigaction(number, nullptr, &now);
    return now.sa_handler;
}

} // namespace

class TerminationSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TerminationSignals::install(); }

    void resetByALibraryIsUndone_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGPIPE") << int(SIGPIPE);
    }

    void resetByALibraryIsUndone()
    {
        QFETCH(int, number);
        Handler own = nullptr;
        {
            const TerminationSignals::Kept kept;
            own = handlerOf(number);
            QVERIFY(own != SIG_DFL);
            if (number == SIGPIPE)
                QVERIFY(own == SIG_IGN);
            // A library thread resets it while the call still runs: it comes back
            // before the call ends.
            std::thread([number] { ::signal(number, SIG_DFL); }).join();
            QTRY_VERIFY_WITH_TIMEOUT(handlerOf(number) == own, 5000);
            // Reset again as the call ends: it is back once it has.
            ::signal(number, SIG_DFL);
        }
        QVERIFY(handlerOf(number) == own);
    }
};

ZELVIN_TEST_MAIN(TerminationSignalsTest)
#include "tst_terminationsignals.moc"
