/*
 * Builds the "Resources in Database" dialog, which lists the rows that ResourceList::Build returns
 * in a three-column ReportList where only the name shows. Form_Load rebuilds the rows, and the
 * "Include lyrics and notes" box decides what Build includes. Clicking a row previews it when it
 * is a picture and enables Export. A left click on the preview opens the viewer, and Export hands
 * the row to ResourceList::Export. row() rebuilds a ResourceList::Row from the three cells, so the
 * hidden columns carry the values that these res calls need.
 */
#include "dialogs/frmRes.h"

#include "catalogue/ListView.h"
#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/frmView.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
const ControlPlace kPlaces[] = {
    {"lstRes", 8, 8, 520, 260},   {"chkLN", 8, 276, 260, 22},
    {"picRes", 536, 8, 160, 160}, {"cmdExport", 536, 208, 160, 26},
    {"cmdOK", 536, 242, 160, 26},
};
constexpr int kWidth = 704, kHeight = 306;
} // namespace

frmRes::frmRes(frmMain &main) : QDialog(&main), m(main), res(main)
{
    setObjectName(QStringLiteral("frmRes"));
    setWindowTitle(QStringLiteral("Resources in Database"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    lstRes = new ListView(&rows, this);
    lstRes->setObjectName(QStringLiteral("lstRes"));
    lstRes->setColumnHidden(1, true);
    lstRes->setColumnHidden(2, true);
    // Integer division gives 512 pixels, which fits inside the 520-pixel-wide list.
    lstRes->setColumnWidth(0, 7682 / 15);
    chkLN = new QCheckBox(QStringLiteral("&Include lyrics and notes"), this);
    chkLN->setObjectName(QStringLiteral("chkLN"));
    picRes = new QLabel(this);
    picRes->setObjectName(QStringLiteral("picRes"));
    picRes->setFrameShape(QFrame::Panel);
    picRes->setFrameShadow(QFrame::Sunken);
    picRes->setAlignment(Qt::AlignCenter);
    // A QLabel has no clicked signal, so left-button releases on the preview are caught in
    // eventFilter.
    picRes->installEventFilter(this);
    cmdExport = new QPushButton(QStringLiteral("&Export..."), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setAutoDefault(false);
    // Export stays disabled until a row is clicked, and chkLN_Click disables it again because the
    // reload leaves no row selected.
    cmdExport->setEnabled(false);
    cmdOK = new QPushButton(QStringLiteral("Close"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    placeControls(this, kPlaces);
    setFixedSize(kWidth, kHeight);

    connect(chkLN, &QCheckBox::clicked, this, [this] { chkLN_Click(); });
    connect(lstRes, &QAbstractItemView::clicked, this, [this] { lstRes_ItemClick(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    Form_Load();
}

ResourceList::Row frmRes::row(int r) const { return {rows.text(r, 0), rows.text(r, 1), rows.text(r, 2)}; }

void frmRes::Form_Load()
{
    m.SetBusy(true);
    const QVector<ResourceList::Row> built = res.Build(chkLN->isChecked());
    m.SetFont(lstRes, false);
    QVector<QStringList> cells;
    cells.reserve(built.size());
    for (const ResourceList::Row &r : built)
        cells.push_back({r.text, r.src, r.at});
    rows.clear();
    rows.addRows(cells);
    // After every load no row is selected, which picRes_Click relies on through isHighlighted.
    rows.clearSelection();
    m.SetBusy(false);
}

void frmRes::chkLN_Click()
{
    rows.clear();
    cmdExport->setEnabled(false);
    setCursor(Qt::WaitCursor);
    Form_Load();
    unsetCursor();
}

void frmRes::lstRes_ItemClick()
{
    // The preview is cleared first, so a row that is not a picture shows an empty box.
    picRes->clear();
    const int r = rows.currentRow();
    if (r < 0)
        return;
    if (ResourceList::IsPicture(row(r))) {
        try {
            m.imgHid.LoadPicture(res.LocalPath(row(r)));
            m.img2pic(picRes);
        } catch (const std::exception &) {
            // Not a picture this platform reads, or bytes that cannot be
            // extracted: the preview stays empty and export still offers it.
        }
    }
    cmdExport->setEnabled(true);
}

void frmRes::picRes_Click()
{
    const int r = rows.currentRow();
    // The current row must also be highlighted, so a current row left over after a reload does not
    // open the viewer.
    if (r < 0 || !rows.isHighlighted(r) || !ResourceList::IsPicture(row(r)))
        return;
    try {
        frmView::ShowModal(this, QStringLiteral("View ") + rows.text(r), res.LocalPath(row(r)));
    } catch (const std::exception &e) {
        showDialogError(e, windowTitle());
    }
}

void frmRes::cmdExport_Click()
{
    const int r = rows.currentRow();
    if (r < 0)
        return;
    try {
        res.Export(row(r));
    } catch (const std::exception &e) {
        showDialogError(e, QStringLiteral("Export Resource"));
    }
}

void frmRes::cmdOK_Click() { close(); }

bool frmRes::eventFilter(QObject *obj, QEvent *ev)
{
    // Only the release of the left button counts, and it is consumed; all other events on the
    // preview pass on.
    if (obj == picRes && ev->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton) {
        picRes_Click();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}
