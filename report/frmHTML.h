#pragma once
#include "report/ReportWriter.h"

#include <QDialog>
#include <QVector>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;

// Export HTML Report: what the report holds and how it looks, remembered in
// the settings between runs; Go! writes the report (ReportWriter) and the
// dialog stays open. Close, Esc and the close box all save the choices.
class frmHTML : public QDialog {
    Q_OBJECT
public:
    explicit frmHTML(frmMain &main, QWidget *parent = nullptr);
    ~frmHTML() override;

    QGroupBox *fraArtist = nullptr, *fraBatches = nullptr, *fraRLS = nullptr, *fraOptions = nullptr;
    QCheckBox *chkArtist = nullptr, *chkWebsite = nullptr, *chkAPicture = nullptr, *chkAAdded = nullptr,
              *chkATracks = nullptr;
    QCheckBox *chkTPicture = nullptr, *chkFilename = nullptr, *chkPL = nullptr, *chkGenre = nullptr,
              *chkDate = nullptr, *chkLyrics = nullptr, *chkNotes = nullptr, *chkTAdded = nullptr;
    QCheckBox *chkBatches = nullptr, *chkBTracks = nullptr, *chkBAdded = nullptr;
    QCheckBox *chkRLS = nullptr;
    QLabel *lblInfo = nullptr;
    QCheckBox *chkFont = nullptr, *chkTextCol = nullptr, *chkBGCol = nullptr;
    QComboBox *cmbFont = nullptr;
    QPushButton *cmdTSelect = nullptr, *cmdBSelect = nullptr, *cmdOptions = nullptr;
    QLineEdit *txtSample = nullptr;
    QPushButton *cmdGo = nullptr, *cmdClose = nullptr;

    // The sample's colours as colour numbers (0x00BBGGRR, or a system colour
    // with the top bit set); txtSample shows them.
    quint32 SampleFore = 0x80000008u;
    quint32 SampleBack = 0x80000005u;
    // The sample's font name (txtSample's requested family).
    QString sampleFont() const;

    // The time the report is stamped with; tests fix it.
    ReportWriter::Clock Clock = &QDateTime::currentDateTime;

    void Form_Load();
    void Form_Unload();
    void chkArtist_Click();
    void chkATracks_Click();
    void chkBatches_Click();
    void chkFont_Click();
    void chkTextCol_Click();
    void chkBGCol_Click();
    void cmbFont_Click();
    void cmdTSelect_Click();
    void cmdBSelect_Click();
    void cmdOptions_Click();
    void cmdClose_Click();
    void cmdGo_Click();

    static QString ColNumToHex(QString &ColNum) { return ::ColNumToHex(ColNum); }
    // A colour setting: decimal, or hexadecimal as "&H...&"; nothing for
    // any other text.
    static std::optional<quint32> readColour(const QString &text);

    // The choices as the writer takes them.
    ReportOptions options() const;

    // Every control of the dialog with its frame (nullptr: the dialog) and
    // place in twips within it, as laid out.
    struct Place {
        const char *name;
        const char *frame;
        int left, top, width, height;
    };
    static const QVector<Place> &layout();

protected:
    void done(int r) override;

private:
    void setSampleFont(const QString &name);
    void setSampleColours();
    frmMain &m_main;
    bool m_unloaded = false;
};
