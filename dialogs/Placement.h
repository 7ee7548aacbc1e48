#pragma once
#include <QWidget>

#include <initializer_list>

// A dialog's design geometry as a table: each control by name, in pixels
// within its parent, so a window's look reads as data.
struct Placement {
    const char *name;
    int x, y, w, h;
};

inline void place(QWidget *root, std::initializer_list<Placement> table)
{
    for (const Placement &p : table)
        if (auto *w = root->findChild<QWidget *>(QLatin1String(p.name)))
            w->setGeometry(p.x, p.y, p.w, p.h);
}
