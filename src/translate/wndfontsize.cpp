/*
 * A small non-modal dialog that reads the transcript's font size from the translation window when
 * it is built and writes a typed one back on OK. Both ways go through TranscriptLogic, which
 * rounds for display and checks the range on entry. The button handlers fetch the shared dialog
 * through instance() and then close or hide it; Escape takes Cancel's path through reject().
 */
#include "translate/wndfontsize.h"

#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/formcontrols.h"
#include "platform/sharedinstance.h"
#include "translate/transcriptlogic.h"
#include "translate/wndconversation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

wndFontSize::wndFontSize()
{
    setWindowTitle(QStringLiteral("Set Font Size"));
    // A title bar without buttons: OK and Cancel are the ways out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setFixedSize(200, 128);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    lblFontSize = FormControls::label(this, "lblFontSize", QStringLiteral("Font Size"), QRect(9, 20, 183, 20), 14, true);
    lblFontSize->setAlignment(Qt::AlignCenter);
    txtFontSize = FormControls::textField(new QLineEdit(this), "txtFontSize", QString(), QRect(9, 52, 183, 22), 0, true);
    txtFontSize->setAlignment(Qt::AlignCenter);
    btnOK = FormControls::okButton(this, QRect(112, 86, 80, 22));
    btnCancel = FormControls::cancelButton(this, QRect(9, 86, 80, 22));
    // Return presses OK, Escape Cancel; Tab goes field, OK, Cancel.
    btnOK->setFocusPolicy(Qt::StrongFocus);
    btnCancel->setFocusPolicy(Qt::StrongFocus);
    btnOK->setAutoDefault(true);
    btnOK->setDefault(true);
    setTabOrder(txtFontSize, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(btnOK, &QPushButton::clicked, this, [this] { ErrorBoundary::run([this] { btnOK_Pressed(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ErrorBoundary::run([this] { btnCancel_Pressed(); }); });
}

wndFontSize* wndFontSize::instance()
{
    bool created = false;
    wndFontSize* dialog = SharedInstance<wndFontSize>::instance(&created);
    // Only a newly built dialog reads the size; one that already exists keeps the text in its
    // field.
    if (created)
        ErrorBoundary::run([dialog] { dialog->Event_Opening(); });
    return dialog;
}

wndFontSize* wndFontSize::existing()
{
    return SharedInstance<wndFontSize>::existing();
}

void wndFontSize::Event_Opening()
{
    txtFontSize->setText(TranscriptLogic::fontSizeText(wndConversation::instance()->FontSize()));
}

// "12.5" applies as it is, while "0" or "abc" changes nothing; the dialog closes either way.
void wndFontSize::btnOK_Pressed()
{
    wndConversation* window = wndConversation::instance();
    // Only a size from 1 to 400 applies; any other text keeps the size.
    if (const std::optional<double> size = TranscriptLogic::fontSize(txtFontSize->text()))
        window->setFontSize(*size);
    wndFontSize* dialog = instance();
    if (!dialog)
        throw NilObjectError(QStringLiteral("No font size window"));
    dialog->close();
}

void wndFontSize::btnCancel_Pressed()
{
    wndFontSize* dialog = instance();
    if (!dialog)
        throw NilObjectError(QStringLiteral("No font size window"));
    dialog->hide();
}

// QDialog calls this for Escape and, while visible, from its own close handling. The handler has
// to hide the dialog, since QDialog refuses a close that leaves it visible.
void wndFontSize::reject()
{
    ErrorBoundary::run([this] { btnCancel_Pressed(); });
}
