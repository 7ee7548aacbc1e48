/*
 * Builds a read-only modal dialog that shows the main window's highlighted track-list file name
 * beside the title, artist, album, year, comment and genre that clsID3 reads from the URL of
 * player entry m.cwmp. The constructor creates and places every control, then calls Form_Load,
 * which fills them once; nothing refreshes them afterwards. showModal runs the dialog on the
 * stack, and it is destroyed when exec returns.
 */
#include "dialogs/frmTag.h"

#include "catalogue/frmMain.h"
#include "catalogue/modGenres.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/clsID3.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

frmTag::frmTag(frmMain &main, QWidget *parent) : QDialog(parent), m(main)
{
    setObjectName(QStringLiteral("frmTag"));
    setWindowTitle(QStringLiteral("ID3 Tag Information"));
    setModal(true);

    txtFilename = new QPlainTextEdit(this);
    txtFilename->setObjectName(QStringLiteral("txtFilename"));
    txtFilename->setReadOnly(true);

    // The reference members bind each row to the dialog's own pointer members, so the loop below
    // assigns txtTitle, lblTitle and the rest directly.
    const struct {
        QLineEdit *&box;
        QLabel *&label;
        const char *name, *labelName, *caption;
    } fields[] = {
        {txtTitle, lblTitle, "txtTitle", "lblTitle", "&Title:"},
        {txtArtist, lblArtist, "txtArtist", "lblArtist", "A&rtist:"},
        {txtAlbum, lblAlbum, "txtAlbum", "lblAlbum", "A&lbum:"},
        {txtYear, lblYear, "txtYear", "lblYear", "&Year:"},
        {txtComments, lblComments, "txtComments", "lblComments", "&Comments:"},
        {txtGenre, lblGenre, "txtGenre", "lblGenre", "&Genre:"},
    };
    for (const auto &f : fields) {
        f.box = new QLineEdit(this);
        f.box->setObjectName(QLatin1String(f.name));
        f.box->setReadOnly(true);
        f.label = new QLabel(QString::fromLatin1(f.caption), this);
        f.label->setObjectName(QLatin1String(f.labelName));
        // The buddy makes the caption's & letter a shortcut that moves focus to its box.
        f.label->setBuddy(f.box);
    }
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    static const ControlPlace kPlaces[] = {
        {"txtFilename", 8, 8, 384, 44},
        {"lblTitle", 8, 60, 80, 22},
        {"txtTitle", 92, 60, 300, 22},
        {"lblArtist", 8, 88, 80, 22},
        {"txtArtist", 92, 88, 300, 22},
        {"lblAlbum", 8, 116, 80, 22},
        {"txtAlbum", 92, 116, 300, 22},
        {"lblYear", 8, 144, 80, 22},
        {"txtYear", 92, 144, 80, 22},
        {"lblComments", 8, 172, 80, 22},
        {"txtComments", 92, 172, 300, 22},
        {"lblGenre", 8, 200, 80, 22},
        {"txtGenre", 92, 200, 200, 22},
        {"cmdClose", 300, 236, 92, 28},
    };
    placeControls(this, kPlaces);
    setFixedSize(400, 272);
    Form_Load();
}

void frmTag::Form_Load()
{
    // A negative row means nothing is highlighted, and the file box is then left empty.
    const int row = frmMain::HighlightedRow(m.lvTrack);
    txtFilename->setPlainText(row >= 0 ? m.lvTrack.text(row, m.SITFilename) : QString());
    clsID3 id3;
    // Without a made player no filename is given to id3, so the tag boxes are filled from an id3
    // that has no file set.
    if (m.WMP.made())
        id3.setFilename(m.WMP[m.cwmp].url());
    txtTitle->setText(id3.Title());
    txtArtist->setText(id3.Artist());
    txtAlbum->setText(id3.Album());
    txtYear->setText(id3.Year());
    txtComments->setText(id3.Comment());
    txtGenre->setText(GenreName(id3.genre()));
}

void frmTag::cmdClose_Click()
{
    done(QDialog::Accepted);
}

void frmTag::showModal(frmMain &main, QWidget *owner)
{
    // With no owner, the main window parents the dialog.
    frmTag dlg(main, owner ? owner : &main);
    dlg.exec();
}
