#include "catalogue/ListView.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>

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
    // The columns keep their order: code reads cells by column number.
    header()->setSectionsMovable(false);

    // Filled or refilled, the columns fit their header and the rows shown,
    // until the user sizes one himself.
    m_fit = new QTimer(this);
    m_fit->setSingleShot(true);
    m_fit->setInterval(0);
    connect(m_fit, &QTimer::timeout, this, &ListView::fitColumns);
    connect(list, &QAbstractItemModel::modelReset, m_fit, qOverload<>(&QTimer::start));
    connect(list, &QAbstractItemModel::rowsInserted, m_fit, qOverload<>(&QTimer::start));
    connect(list, &QAbstractItemModel::dataChanged, m_fit, qOverload<>(&QTimer::start));
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_userSized = true;
    });
}

void ListView::fitColumns()
{
    if (m_userSized || !model())
        return;
    m_fitting = true;
    const int n = model()->columnCount();
    for (int c = 0; c < n; ++c) {
        // The rows on view (a list of thousands is not measured through) and the header.
        const int w = std::max(sizeHintForColumn(c), header()->sectionSizeHint(c));
        if (header()->sectionSize(c) < w)
            header()->resizeSection(c, w);
    }
    m_fitting = false;
}

void ListView::setGridLines(bool on)
{
    m_grid = on;
    setStyleSheet(on ? QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }")
                     : QString());
}

void ListView::finishEdit()
{
    if (state() != EditingState)
        return;
    for (QLineEdit *editor : viewport()->findChildren<QLineEdit *>())
        if (editor->isVisible()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
}
