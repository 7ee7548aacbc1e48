#pragma once
#include <QString>

#include <exception>

// A failure of a dialog's command: its error text and number in a message
// titled with the dialog's caption. The dialog stays open.
void showDialogError(const std::exception &e, const QString &title);
