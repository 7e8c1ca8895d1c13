#pragma once
#include "platform/ui.h"

#include <QList>
#include <QStringList>

// A Ui that asks no one: it records what the program shows and answers the
// dialogs from queues that a test fills beforehand. An empty queue answers
// "cancelled".
class ScriptedUi : public Ui {
public:
    struct FileDialogCall {
        QString caption;
        QString directory;
        QString filter;
    };

    QStringList messages;
    QList<FileDialogCall> openCalls;
    QList<FileDialogCall> saveCalls;
    QList<QUrl> openedUrls;
    int pageSetupCalls = 0;
    int printDialogCalls = 0;
    int beeps = 0;
    // The colour picker's calls: the colour it starts at and its title.
    struct ColorDialogCall {
        QColor initial;
        QString title;
    };
    QList<ColorDialogCall> colorCalls;

    QStringList openAnswers;
    QStringList saveAnswers;
    QList<std::optional<QColor>> colorAnswers;
    QList<bool> pageSetupAnswers;
    QList<bool> printAnswers;

    void message(const QString& text, QWidget* parent) override;
    QString openFileName(QWidget* parent, const QString& caption,
                         const QString& directory, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption,
                         const QString& suggestedPath, const QString& filter) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial,
                                      const QString& title) override;
    bool pageSetup(QPrinter& printer, QWidget* parent) override;
    bool printDialog(QPrinter& printer, QWidget* parent) override;
    bool openUrl(const QUrl& url) override;
    void beep() override { ++beeps; }
};
