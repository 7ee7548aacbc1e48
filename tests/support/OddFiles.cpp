#include "OddFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

HangGuard::HangGuard(unsigned seconds) { ::alarm(seconds); }

HangGuard::~HangGuard() { ::alarm(0); }

ReadOnlyPath::ReadOnlyPath(const QString &path) : m_path(path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::geteuid() != 0) {
        setModes(true);
        m_ok = true;
        return;
    }
    if (::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) != 0) {
        why = QStringLiteral("root may not mount here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
    if (::mount(nullptr, p.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = QStringLiteral("no read-only remount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_ok = true;
}

ReadOnlyPath::~ReadOnlyPath()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    else if (m_ok)
        setModes(false);
}

void ReadOnlyPath::setModes(bool readOnly)
{
    const auto set = [](const QString &p, mode_t mode) { ::chmod(QFile::encodeName(p).constData(), mode); };
    if (!QFileInfo(m_path).isDir()) {
        set(m_path, readOnly ? 0444 : 0644);
        return;
    }
    for (const QFileInfo &fi : QDir(m_path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        set(fi.filePath(), readOnly ? 0444 : 0644);
    set(m_path, readOnly ? 0555 : 0755);
}

CurrentFolder::CurrentFolder(const QString &folder) : m_before(QDir::currentPath()) { QDir::setCurrent(folder); }

CurrentFolder::~CurrentFolder() { QDir::setCurrent(m_before); }
