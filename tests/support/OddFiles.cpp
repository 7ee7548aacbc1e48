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

namespace {
void chmodAll(const QString &folder, mode_t dirMode, mode_t fileMode)
{
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        ::chmod(QFile::encodeName(fi.filePath()).constData(), fileMode);
    ::chmod(QFile::encodeName(folder).constData(), dirMode);
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : m_folder(folder)
{
    const QByteArray f = QFile::encodeName(folder);
    if (::geteuid() != 0) {
        chmodAll(folder, 0555, 0444);
        m_ok = true;
        return;
    }
    if (::mount(f.constData(), f.constData(), nullptr, MS_BIND, nullptr) != 0) {
        why = QStringLiteral("root may not mount here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
    if (::mount(nullptr, f.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = QStringLiteral("no read-only remount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_ok = true;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    else if (m_ok)
        chmodAll(m_folder, 0755, 0644);
}

CurrentFolder::CurrentFolder(const QString &folder) : m_before(QDir::currentPath()) { QDir::setCurrent(folder); }

CurrentFolder::~CurrentFolder() { QDir::setCurrent(m_before); }
