/*
 * Builds the About box's title, version and text from build-time constants and shows them as an
 * information message.
 */
#include "catalogue/frmAbout.h"
#include "platform/Services.h"

#include "BuildInfo.h"

namespace {
// The build's comments text.
const char *const kComments = "A catalogue of your music files.";
}

QString frmAbout::title() { return QStringLiteral("About Ravelune"); }

QString frmAbout::version()
{
    // Joins the major, minor and patch numbers with dots: 2, 4 and 1 give "2.4.1".
    return QString::number(RAVELUNE_VERSION_MAJOR) + u'.' + QString::number(RAVELUNE_VERSION_MINOR) + u'.'
        + QString::number(RAVELUNE_VERSION_PATCH);
}

QString frmAbout::text()
{
    return QStringLiteral("Ravelune version: ") + version() + QStringLiteral(".  ") + QString::fromUtf8(kComments)
        + QStringLiteral("\n\n") + QStringLiteral(RAVELUNE_MAKER_NAME) + QStringLiteral("\n\n")
        + QStringLiteral(RAVELUNE_MAKER_WEB);
}

void frmAbout::show() { services::prompts().message(text(), title(), MsgIcon::Information); }
