/*
 * Keeps the log lines of the process in a static list that a Qt message handler fills, so a test
 * can search them. The constructor empties the list and installs the handler; the destructor puts
 * the earlier handler back and clears the filter rules. List and saved handler are shared by the
 * process, so two captures must not overlap.
 */
#pragma once
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

// Records every log line of the process while it lives, as "category: text",
// with the program's chat lines and Qt's network lines switched on.
class LogCapture {
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zelvin.*=true\nqt.network.*=true"));
        s_lines().clear();
        s_previous() = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(s_previous());
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex());
        return s_lines();
    }
    // The lines of one category.
    QStringList lines(const char* category) const
    {
        QStringList found;
        // With the colon in the prefix, a category whose name merely begins the same does not
        // match.
        const QString prefix = QString::fromLatin1(category) + QStringLiteral(": ");
        for (const QString& line : lines()) {
            if (line.startsWith(prefix))
                found << line.mid(prefix.size());
        }
        return found;
    }
    void clear()
    {
        QMutexLocker lock(&s_mutex());
        s_lines().clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        // Qt may log from several threads at once.
        QMutexLocker lock(&s_mutex());
        s_lines() << QString::fromLatin1(context.category ? context.category : "default") + QStringLiteral(": ") + text;
    }
    static QStringList& s_lines()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex& s_mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QtMessageHandler& s_previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
};
