#pragma once

#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

/// While it lives, the calling thread obeys the folders' permissions even
/// as root: its effective rights to pass them by go, and come back with the
/// guard. `vale()` is false where they could not be let go.
class SinSaltarPermisos {
public:
    SinSaltarPermisos()
    {
        if (::geteuid() != 0) {
            m_vale = true;
            return;
        }
        if (::syscall(SYS_capget, &m_cabecera, m_antes) != 0)
            return;
        __user_cap_data_struct sin[2];
        std::memcpy(sin, m_antes, sizeof sin);
        sin[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_vale = m_cambiado = ::syscall(SYS_capset, &m_cabecera, sin) == 0;
    }
    ~SinSaltarPermisos()
    {
        if (m_cambiado)
            ::syscall(SYS_capset, &m_cabecera, m_antes);
    }
    SinSaltarPermisos(const SinSaltarPermisos&) = delete;
    SinSaltarPermisos& operator=(const SinSaltarPermisos&) = delete;
    bool vale() const { return m_vale; }

private:
    __user_cap_header_struct m_cabecera{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_antes[2]{};
    bool m_vale = false;
    bool m_cambiado = false;
};
