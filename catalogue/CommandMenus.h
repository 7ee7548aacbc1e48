#pragma once
// A window's menu bar built from its command table.
#include "catalogue/Commands.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace commands {

// Adds every row to bar in order: a submenu, a separator or an item with its
// shortcut and handler; sets the window's member of each, and hands each
// to added with the menu it stands in (nullptr on the bar).
template <class Window>
void buildMenus(Window &w, QMenuBar *bar, std::span<const Row<Window>> rows,
                const std::function<void(QAction *item, QMenu *parent)> &added)
{
    QHash<QString, QMenu *> menus;
    for (const Row<Window> &c : rows) {
        const QString name = QString::fromLatin1(c.name);
        const QString caption = QString::fromUtf8(c.caption);
        QMenu *parent = menus.value(QString::fromLatin1(c.parent));
        QAction *item = nullptr;
        if (c.menu) {
            QMenu *m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            m->setObjectName(name);
            menus.insert(name, m);
            w.*c.menu = m;
            item = m->menuAction();
        } else if (c.separator()) {
            item = parent->addSeparator();
        } else {
            item = parent->addAction(caption);
            if (*c.shortcut)
                item->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
            if (c.run)
                QObject::connect(item, &QAction::triggered, &w, [&w, run = c.run] { (w.*run)(); });
        }
        item->setObjectName(name);
        if (c.item)
            w.*c.item = item;
        added(item, parent);
    }
}

} // namespace commands
