#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

/// Points the program's registry at a file of the test for its lifetime.
class RegistroTemporal {
public:
    explicit RegistroTemporal(const QString& path)
        : m_had(qEnvironmentVariableIsSet("ZVI_REGISTRY"))
        , m_old(qgetenv("ZVI_REGISTRY"))
    {
        qputenv("ZVI_REGISTRY", path.toLocal8Bit());
    }
    ~RegistroTemporal()
    {
        if (m_had)
            qputenv("ZVI_REGISTRY", m_old);
        else
            qunsetenv("ZVI_REGISTRY");
    }
    RegistroTemporal(const RegistroTemporal&) = delete;
    RegistroTemporal& operator=(const RegistroTemporal&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
