#pragma once
#include "catalogue/ReportList.h"
#include <QTreeView>

// A list view in report mode over a ReportList: one row per item, the
// list's selection model shared with the view.
class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(ReportList *list, QWidget *parent = nullptr);
    ReportList *list() const { return m_list; }
    void setGridLines(bool on);
    bool gridLines() const { return m_grid; }
    // Widens the columns that are narrower than their header or a row in
    // view; the list runs it after filling. A column the user has sized stays.
    void fitColumns();
    // Ends an in-place edit that is open as a click elsewhere would: the
    // typed text goes to the list's after-edit rules.
    void finishEdit();

private:
    ReportList *m_list;
    bool m_grid = false;
    class QTimer *m_fit = nullptr;
    bool m_fitting = false;
    bool m_userSized = false;
};
