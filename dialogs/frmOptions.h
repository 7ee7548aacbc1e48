#pragma once
#include "platform/Prompts.h"

#include <QDialog>

class frmMain;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Options": behaviour switches, the list background and the font and
// colours of the program's text and list controls. The background applies
// at once; everything else is stored and applied when the dialog closes,
// whichever way it closes (there is no cancel).
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(frmMain &main, QWidget *parent = nullptr);

    QCheckBox *chkOpenSame, *chkGridlines, *chkStopPlay;
    QGroupBox *fraBGPic, *fraFont;
    QComboBox *cmbBGPic;
    QLabel *picBGPic, *lblCPic;
    QLineEdit *txtCPic, *txtSample;
    QPushButton *cmdCPic, *cmdFont, *cmdFColour, *cmdBColour, *cmdDFColour, *cmdDBColour, *cmdReset,
        *cmdClose;

    // The font and colour choice: txtSample shows it; the colours are kept
    // as the numbers stored (a system colour keeps its top bit).
    int BackColour = 5000268;
    int ForeColour = 16777215;
    // The font chooser's copy of the choice (TB2FNT) and its colour.
    FontChoice FNT;
    int FNTColour = 0;

    void TB2FNT();
    void Form_Load();
    void cmbBGPic_Click();
    void txtCPic_Change();
    void cmdCPic_Click();
    void cmdFont_Click();
    void cmdFColour_Click();
    void cmdBColour_Click();
    void cmdDFColour_Click();
    void cmdDBColour_Click();
    void cmdReset_Click();
    void cmdClose_Click();
    void Form_Unload();

    // The choice in txtSample's font; the colours shown from the numbers.
    FontChoice sampleFont() const;
    void setSampleFont(const FontChoice &f);
    void showSampleColours();

    // "FontSize" as written: up to four decimals, "." whatever the locale.
    static QString fontSizeText(double size);

    void done(int r) override;

private:
    frmMain &m;
    bool m_saved = false;
};
