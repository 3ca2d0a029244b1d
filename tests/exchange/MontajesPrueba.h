#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

/// Real mounts for a test, in a mount namespace of the process's own (each
/// case runs alone under ctest), whose mounts nothing outside sees; every
/// mount is undone when the object goes.
class MontajesPrueba {
public:
    MontajesPrueba() = default;
    MontajesPrueba(const MontajesPrueba&) = delete;
    MontajesPrueba& operator=(const MontajesPrueba&) = delete;
    ~MontajesPrueba() { desmontarTodo(); }

    /// Enters a namespace of its own and tries a tmpfs mount on the folder
    /// `prueba` (made, and left unmounted): "" when mounts are allowed, else
    /// why not (not root).
    static QString espacioPropio(const QString& prueba)
    {
        const auto fallo = [](const char* que) {
            return QStringLiteral("%1 refused here: %2")
                .arg(QLatin1String(que), QString::fromLocal8Bit(std::strerror(errno)));
        };
        if (::unshare(CLONE_NEWNS) != 0)
            return fallo("a mount namespace of its own");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return fallo("making the mounts private");
        QDir().mkpath(prueba);
        if (::mount("tmpfs", QFile::encodeName(prueba).constData(), "tmpfs", 0, nullptr) != 0)
            return fallo("a tmpfs mount");
        ::umount2(QFile::encodeName(prueba).constData(), MNT_DETACH);
        return QString();
    }

    /// A new, empty file system (tmpfs) mounted on the folder `destino`.
    void montar(const QString& destino)
    {
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(destino).constData(), "tmpfs", 0, "mode=0777"), 0)
            << destino.toStdString() << ": " << std::strerror(errno);
        m_montados << destino;
    }
    /// What the folder `origen` holds mounted on the folder `destino` too
    /// (made when missing): the same file system, another mount.
    void atar(const QString& origen, const QString& destino)
    {
        ASSERT_TRUE(QDir().mkpath(destino));
        ASSERT_EQ(::mount(QFile::encodeName(origen).constData(), QFile::encodeName(destino).constData(), nullptr,
                          MS_BIND, nullptr),
                  0)
            << destino.toStdString() << ": " << std::strerror(errno);
        m_montados << destino;
    }
    /// The last mount on `destino` undone: what it was mounted on is seen.
    void desmontar(const QString& destino)
    {
        ASSERT_EQ(::umount2(QFile::encodeName(destino).constData(), 0), 0)
            << destino.toStdString() << ": " << std::strerror(errno);
        m_montados.removeAt(m_montados.lastIndexOf(destino));
    }
    void desmontarTodo()
    {
        while (!m_montados.isEmpty())
            ::umount2(QFile::encodeName(m_montados.takeLast()).constData(), MNT_DETACH);
    }

private:
    QStringList m_montados;
};
