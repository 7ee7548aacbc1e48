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
    const QUrl direct(text, QUrl::StrictMode);
    if (hasScheme(direct)) {
        const QString s = direct.scheme().toLower();
        return s == u"http" || s == u"https" || s == u"ftp" || s == u"mailto";
    }
    // No scheme: a web address unless it names a local path.
    if (text.startsWith(u'/') || text.startsWith(u'\\') || text.startsWith(u'~') || text.startsWith(u'.')
        || (text.size() > 1 && text.at(1) == u':'))
        return false;
    return true;
}

} // namespace launcher
