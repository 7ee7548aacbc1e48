#pragma once
#include <QString>

// Help > About: a message box with the version and the maker's texts.
class frmAbout {
public:
    // "About Ravelune"
    static QString title();
    // The box's text: version, comments, the maker's name and web page.
    static QString text();
    // The program's version, major.minor.revision.
    static QString version();
    // Shows the box (information icon, OK) through the program's prompts.
    static void show();
};
