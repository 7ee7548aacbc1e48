#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
Launcher *g_installed = nullptr;

// A scheme of its own: not a drive letter ("C:\x" parses with scheme "c")
// and not a host with a port ("www.example.org:8080").
bool hasScheme(const QUrl &url)
{
    return url.isValid() && url.scheme().size() > 1 && !url.scheme().contains(u'.');
}

QUrl targetUrl(const QString &target)
{
    const QString text = target.trimmed();
    const QUrl direct(text, QUrl::StrictMode);
    if (hasScheme(direct))
        return direct;
    return QUrl::fromUserInput(text);
}
} // namespace

bool DesktopLauncher::OpenDocument(QWidget *, const QString &target)
{
    const QUrl url = targetUrl(target);
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

namespace launcher {

Launcher &instance()
{
    static DesktopLauncher desktop;
    return g_installed ? *g_installed : desktop;
}

void setInstance(Launcher *l) { g_installed = l; }

bool isWebAddress(const QString &target)
{
    const QString text = target.trimmed();
    if (text.isEmpty())
        return false;
    // A local path is never a web address, whatever it would be read as.
    if (text.startsWith(u'/') || text.startsWith(u'\\') || text.startsWith(u'~') || text.startsWith(u'.')
        || (text.size() > 1 && text.at(1) == u':'))
        return false;
    // Judge the address the desktop launcher would open, so that a text it
    // reads more tolerantly ("file:///a b") cannot slip past.
    const QUrl url = targetUrl(text);
    if (!url.isValid() || url.isEmpty())
        return false;
    const QString s = url.scheme().toLower();
    return s == u"http" || s == u"https" || s == u"ftp" || s == u"mailto";
}

} // namespace launcher
