// The dialogs shown for real at their design size with the user's font:
// every control inside its frame, none overlapping, captions whole.
#include "DialogFixture.h"

#include "dialogs/frmCF.h"
#include "dialogs/frmFindMP3s.h"
#include "dialogs/frmNew.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmTag.h"
#include "dialogs/frmTrack.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QTest>

namespace {

// Checks one level of parent's visible child widgets, windows excluded: each lies within parent's
// rect, no two overlap, an unwrapped label's or a button's caption fits its width, and a wrapped
// label's text fits its height. It then recurses into every group box, whose children are measured
// against the box itself; a level with no visible child fails outright.
void expectTidy(QWidget *parent)
{
    SCOPED_TRACE(parent->objectName().toStdString());
    QVector<QWidget *> kids;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && w->isVisibleTo(parent))
            kids << w;
    ASSERT_FALSE(kids.isEmpty());
    for (int i = 0; i < kids.size(); ++i) {
        const std::string name = kids[i]->objectName().toStdString();
        const QRect r = kids[i]->geometry();
        EXPECT_TRUE(parent->rect().contains(r)) << name << " leaves its frame";
        QString caption;
        // A caption gets the widget's whole width, less 8 pixels for a button and the indicator
        // width on top of that for a check box.
        int room = r.width();
        if (auto *l = qobject_cast<QLabel *>(kids[i]); l && !l->wordWrap()) {
            caption = l->text();
        } else if (auto *b = qobject_cast<QAbstractButton *>(kids[i])) {
            caption = b->text();
            // A check box's text starts after its indicator.
            if (b->inherits("QCheckBox"))
                room -= b->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
            else
                room -= 8;
        }
        // Ampersands only mark shortcut letters and take no width.
        caption.remove(u'&');
        if (!caption.isEmpty()) {
            // Half a pixel of slack absorbs the rounding of fractional text widths.
            EXPECT_LE(QFontMetricsF(kids[i]->font()).horizontalAdvance(caption), room + 0.5) << name << " cuts its caption";
        }
        if (auto *l = qobject_cast<QLabel *>(kids[i]); l && l->wordWrap()) {
            EXPECT_LE(l->heightForWidth(r.width()), r.height()) << name << " cuts its text";
        }
        for (int j = i + 1; j < kids.size(); ++j)
            EXPECT_FALSE(r.intersects(kids[j]->geometry())) << name << " overlaps " << kids[j]->objectName().toStdString();
    }
    for (QWidget *k : kids)
        if (qobject_cast<QGroupBox *>(k))
            expectTidy(k);
}

class DialogWindow : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The font settings are made before any dialog is created in the tests.
        settings.set(QStringLiteral("FontName"), QStringLiteral("DejaVu Sans"));
        settings.set(QStringLiteral("FontBold"), QStringLiteral("1"));
    }
    void check(QDialog &dlg)
    {
        // Geometry is only final once the dialog is shown and exposed, so the checks wait for
        // that.
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        expectTidy(&dlg);
    }
};

TEST_F(DialogWindow, EveryDialogTidyAtItsDesignSize)
{
    const QString aid = artist(QStringLiteral("Singer"));
    track(aid, QStringLiteral("Song"));
    clickArtist(aid);
    // An artist with one track is selected, with its first track row current, before the dialogs
    // open.
    w->lvTrack.setCurrentRow(0);
    {
        frmFindMP3s dlg(*w);
        check(dlg);
        // The labels are buddies of their edit boxes, so their shortcut letters move focus there.
        EXPECT_EQ(dlg.lblFolder->buddy(), static_cast<QWidget *>(dlg.txtFolder));
        EXPECT_EQ(dlg.lblDefGenre->buddy(), static_cast<QWidget *>(dlg.cmbGenre));
    }
    {
        frmTrack dlg(*w, aid);
        check(dlg);
        EXPECT_EQ(dlg.lblFile->buddy(), static_cast<QWidget *>(dlg.txtFile));
    }
    {
        frmTag dlg(*w);
        check(dlg);
        // The tag's six labels and no other: the file box stands alone.
        QStringList labels;
        for (const QLabel *l : dlg.findChildren<QLabel *>())
            labels << l->text();
        EXPECT_EQ(labels, (QStringList{"&Title:", "A&rtist:", "A&lbum:", "&Year:", "&Comments:", "&Genre:"}));
    }
}

TEST_F(DialogWindow, OptionsNewDatabaseAndStoreViewTidy)
{
    {
        frmOptions dlg(*w);
        // Index 1 shows the custom-picture controls, so they are measured too.
        dlg.cmbBGPic->setCurrentIndex(1);
        check(dlg);
        dlg.cmdClose_Click();
    }
    {
        frmNew dlg(*w);
        check(dlg);
    }
    {
        frmCF dlg(*w);
        check(dlg);
    }
}

// The sample box shows the chosen back colour, a system colour too; the
// custom-file controls show only for "Custom".
TEST_F(DialogWindow, OptionsSampleShowsTheBackColour)
{
    frmOptions dlg(*w);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const auto centre = [&] {
        const QImage img = dlg.txtSample->grab().toImage();
        // Samples the pixel 4 in from the left edge at mid-height.
        return img.pixelColor(4, img.height() / 2);
    };
    const struct {
        std::optional<int> chosen;
        QColor expected;
    } cases[] = {
        {0x0000FF, QColor(255, 0, 0)},
        {0x00FF00, QColor(0, 255, 0)},
        {int(0x80000005u), QPalette().color(QPalette::Active, QPalette::Base)},
    };
    for (const auto &c : cases) {
        // The scripted prompt answers the next colour request with this value.
        prompts.answerColour(c.chosen);
        dlg.cmdBColour_Click();
        EXPECT_EQ(centre(), c.expected) << *c.chosen;
    }
    // Only index 1, Custom, shows the label, box and button for the picture file.
    for (int i = 0; i < dlg.cmbBGPic->count(); ++i) {
        dlg.cmbBGPic->setCurrentIndex(i);
        for (QWidget *c : {static_cast<QWidget *>(dlg.lblCPic), static_cast<QWidget *>(dlg.txtCPic),
                           static_cast<QWidget *>(dlg.cmdCPic)})
            EXPECT_EQ(c->isVisible(), i == 1) << i << ' ' << c->objectName().toStdString();
    }
    dlg.cmdClose_Click();
}

} // namespace
