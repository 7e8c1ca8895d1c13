/*
 * Answers dialogs without a user: a call is recorded or counted, then takes the front entry of its
 * own queue, so answers must be queued in the order the dialogs will come.
 */
#include "platform/scriptedui.h"

void ScriptedUi::message(const QString& text, QWidget*)
{
    messages << text;
}

QString ScriptedUi::openFileName(QWidget*, const QString& caption,
                                 const QString& directory, const QString& filter)
{
    openCalls.append({caption, directory, filter});
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString ScriptedUi::saveFileName(QWidget*, const QString& caption,
                                 const QString& suggestedPath, const QString& filter)
{
    saveCalls.append({caption, suggestedPath, filter});
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

std::optional<QColor> ScriptedUi::chooseColor(QWidget*, const QColor& initial, const QString& title)
{
    colorCalls.append({initial, title});
    // Two ways to cancel: an empty queue, or a queued nullopt, which is used up like a colour.
    return colorAnswers.isEmpty() ? std::nullopt : colorAnswers.takeFirst();
}

bool ScriptedUi::pageSetup(QPrinter&, QWidget*)
{
    ++pageSetupCalls;
    return pageSetupAnswers.isEmpty() ? false : pageSetupAnswers.takeFirst();
}

bool ScriptedUi::printDialog(QPrinter&, QWidget*)
{
    ++printDialogCalls;
    return printAnswers.isEmpty() ? false : printAnswers.takeFirst();
}

bool ScriptedUi::openUrl(const QUrl& url)
{
    // No queue here: every link is reported as opened.
    openedUrls << url;
    return true;
}
