#include "dialogs/DialogSupport.h"

#include "platform/Errors.h"
#include "platform/Services.h"

void showDialogError(const std::exception &e, const QString &title)
{
    services::prompts().message(errorInfo(e).text(), title,
                                MsgIcon::Critical, MsgButtons::OK);
}
