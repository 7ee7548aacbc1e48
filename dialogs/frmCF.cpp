/*
 * Builds a fixed-size modal window with a label and a read-only, unwrapped text view, placed by
 * table, then fills both from the main form through Form_Load(): the current AID and TID, and the
 * store's text decoded as UTF-8.
 */
#include "dialogs/frmCF.h"

#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"

#include <QLabel>
#include <QPlainTextEdit>

frmCF::frmCF(frmMain &main, QWidget *parent) : QDialog(parent), m(main)
{
    setObjectName(QStringLiteral("frmCF"));
    setWindowTitle(QStringLiteral("Configuration File Contents (First 32K of Data Only)"));
    setModal(true);
    lblAIDTID = new QLabel(this);
    lblAIDTID->setObjectName(QStringLiteral("lblAIDTID"));
    txtCF = new QPlainTextEdit(this);
    txtCF->setObjectName(QStringLiteral("txtCF"));
    txtCF->setReadOnly(true);
    // The scroll bar always shows and lines do not wrap, so long store lines scroll sideways.
    txtCF->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCF->setLineWrapMode(QPlainTextEdit::NoWrap);
    static const ControlPlace kPlaces[] = {
        {"lblAIDTID", 8, 8, 584, 20},
        {"txtCF", 8, 32, 584, 400},
    };
    placeControls(this, kPlaces);
    setFixedSize(600, 440);
    Form_Load();
}

void frmCF::Form_Load()
{
    lblAIDTID->setText(QStringLiteral("AID, TID: ") + m.Aid + QStringLiteral(", ") + m.Tid);
    m.SetFont(txtCF, false);
    // The whole text in one go: the view lays out a long text lazily.
    txtCF->setPlainText(QString::fromUtf8(m.CF.GetText()));
}
