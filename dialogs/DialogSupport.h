#pragma once
#include <QRect>
#include <QString>
#include <QWidget>

#include <exception>

// A dialog's controls placed from a table: each control (found by its
// objectName among the window's children) at a rectangle in pixels of its
// parent's client area. A table row keeps a form's layout readable in one
// place and lets the geometry test walk the same rows.
struct ControlPlace {
    const char *name;
    int x, y, w, h;
    QRect rect() const { return QRect(x, y, w, h); }
};

// Places every control of the table that exists under root.
template <std::size_t N> void placeControls(QWidget *root, const ControlPlace (&table)[N], int top = 0)
{
    for (const ControlPlace &c : table)
        if (auto *w = root->findChild<QWidget *>(QLatin1String(c.name))) {
            QRect r = c.rect();
            if (w->parentWidget() == root)
                r.translate(0, top);
            w->setGeometry(r);
        }
}

// A failure of a dialog's command: its error text and number in a message
// titled with the dialog's caption. The dialog stays open.
void showDialogError(const std::exception &e, const QString &title);

// A file path typed into a box, made absolute against the current folder:
// a stored link must not depend on the folder the program was started in.
// An empty text stays empty; an absolute path is kept as typed.
QString typedPath(const QString &text);
