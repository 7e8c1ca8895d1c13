#pragma once
#include "dialogs/dialogframe.h"
#include "platform/sharedinstance.h"

#include <QColor>
#include <QPointer>

class ColorBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

// The border dialog: the border width and the inner and outer bevel widths in
// pixels, and the border colour picked with the colour dialog. Every opening
// starts at 5, 0, 0 and blue. The width fields hold the plain text of their
// integer; a bevel edit that makes the bevels wider than the border is
// refused with a message. OK writes the six values and answers 1.
class winBorderSettings : public DialogFrame, public SharedInstance<winBorderSettings> {
    Q_OBJECT
    friend class SharedInstance<winBorderSettings>;

public:
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblWidth = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLabel* lblColor = nullptr;
    ColorBox* Canvas1 = nullptr;
    QLineEdit* TextRed = nullptr;
    QLineEdit* TextGreen = nullptr;
    QLineEdit* TextBlue = nullptr;
    QLabel* LabelBlue = nullptr; // "Green:"
    QLabel* LabelRed2 = nullptr; // "Blue:"
    QLabel* LabelRed = nullptr;  // "Red:"
    QLabel* lblInnerBevelWidth = nullptr;
    QLineEdit* txtInnerBevelWidth = nullptr;
    QLabel* lblOuterBevelWidth = nullptr;
    QLineEdit* txtOuterBevelWidth = nullptr;

    // The border colour; the three colour fields always show its components.
    QColor Canvas1Color = QColor(0, 0, 0);
    // The colour box clicked last: it carries a black outline from then on.
    QPointer<QWidget> SelectedCanvas;

    void btnOK_Pressed();
    void txtWidth_TextChanged();
    void txtInnerBevelWidth_TextChanged();
    void txtOuterBevelWidth_TextChanged();
    void Canvas1_MouseUp();
    void Canvas1_Paint(QPainter& g);
    void ColorPicker1_ColorSelected(const QColor& color);
    void Event_Opening() override;

    static constexpr int kFormWidth = 487;
    static constexpr int kFormHeight = 342;

protected:
    winBorderSettings();

private:
    void CreateControls();
    // Sets Canvas1Color and the three fields that OK reads.
    void setCanvas1Color(const QColor& color);
    // Rewrites the bevel field as its integer, then refuses a bevel sum above the width.
    void bevelChanged(QLineEdit* field);
};
