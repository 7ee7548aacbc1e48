/*
 * Shared dialog helpers: showing a caught error as a critical message, and making a typed relative
 * path absolute and cleaned.
 */
#include "dialogs/DialogSupport.h"

#include "platform/Errors.h"
#include "platform/Services.h"

#include <QDir>

void showDialogError(const std::exception &e, const QString &title)
{
    services::prompts().message(errorInfo(e).text(), title,
                                MsgIcon::Critical, MsgButtons::OK);
}

QString typedPath(const QString &text)
{
    if (text.isEmpty() || !QDir::isRelativePath(text))
        return text;
    return QDir::cleanPath(QDir::current().absoluteFilePath(text));
}
