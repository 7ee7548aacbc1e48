#include "catalogue/ListView.h"
#include <QHeaderView>

ListView::ListView(ReportList *list, QWidget *parent) : QTreeView(parent), m_list(list)
{
    setModel(list);
    setSelectionModel(list->selection());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
}

void ListView::setGridLines(bool on)
{
    m_grid = on;
    setStyleSheet(on ? QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }")
                     : QString());
}
