// The comparator of the start-up benchmark: a Qt Widgets hello-world built
// with the program's flags, which tells on its first paint as the program does.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>

namespace {

Q_LOGGING_CATEGORY(lcHello, "zelvin.app", QtWarningMsg)

class HelloWindow : public QMainWindow {
public:
    HelloWindow()
    {
        setCentralWidget(new QLabel(QStringLiteral("Hello, world"), this));
        resize(400, 300);
    }

protected:
    bool event(QEvent* e) override
    {
        const bool handled = QMainWindow::event(e);
        if (e->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            qCDebug(lcHello) << "main window first painted";
        }
        return handled;
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HelloWindow window;
    window.show();
    return app.exec();
}
