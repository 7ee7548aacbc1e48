#pragma once
#include <QDialog>

class QLabel;
class QScrollArea;

// The picture viewer: one picture file at its own size from the top left,
// with scroll bars when it is bigger than the window. The opener sets the
// caption and the picture. The picture is read into memory when shown, so a
// temporary copy replaced later does not change what the viewer shows.
class frmView : public QDialog {
    Q_OBJECT
public:
    explicit frmView(QWidget *owner = nullptr);

    QScrollArea *web1 = nullptr;
    QLabel *imgPicture = nullptr;   // the picture inside web1

    // Shows the file at path; a file that is missing or no picture leaves
    // the view empty. The path is only ever a file name, never markup.
    void Navigate(const QString &path);
    // The caption and picture in one step.
    void showPicture(const QString &caption, const QString &path);

    // The resources window's viewer: its own instance, modal.
    static void ShowModal(QWidget *owner, const QString &caption, const QString &path);

    // web1 fills the window's client area.
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
