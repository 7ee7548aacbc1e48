#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QTextBrowser;

// The program's help: a window with the list of pages on the left and the
// page on the right. The pages are the HTML files of resources/help, built
// into the program (every file of that folder, no list to keep), one per
// window and named after the window's objectName ("frmMain.html"), plus
// pages on topics of their own. F1 in any window opens the page of the
// active window, or of the nearest window under it that has a page, else
// the main page.
class frmHelp : public QWidget {
    Q_OBJECT
public:
    // Where the pages live, and the page shown when a window has none.
    static const QString Folder;
    static const QString MainPage;

    // The file names of every page, the main page first, then by title.
    static QStringList pages();
    // The text of a page's <title>; the file name when it has none.
    static QString pageTitle(const QString &page);
    // The page of window (its objectName & ".html"), else of the windows
    // under it, else the main page.
    static QString pageFor(const QWidget *window);

    // Shows the help window at page (a file name from pages(); the main
    // page when it is not one), over from. The one help window is made on
    // first use.
    static frmHelp *showPage(const QString &page, QWidget *from = nullptr);
    // Shows the page of the active window.
    static frmHelp *showContext();
    // The window that is up, or nullptr.
    static frmHelp *current();
    // Makes F1 open the help from every window of the program; once is enough.
    static void installHelpKey();

    QListWidget *lstContents = nullptr;
    QTextBrowser *txtPage = nullptr;
    // The file name of the page shown.
    QString currentPage() const;

private:
    explicit frmHelp(QWidget *parent);
    void open(const QString &page);
    void showing(const QString &page);   // the caption and the list follow the page
};
