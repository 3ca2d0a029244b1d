/*
 * Nests transactions by depth: level 1 is a real one, deeper levels are savepoints named after
 * their level, such as tbd2. The depth is kept in the shared BaseDatos, so objects must end in the
 * reverse order of their creation.
 */
#include "TransaccionBD.h"

#include "BaseDatos.h"
#include "cConexion.h"

#include <sqlcipher/sqlite3.h>

namespace {
QString puntoDe(int nivel)
{
    return QStringLiteral("tbd%1").arg(nivel);
}
} // namespace

TransaccionBD::TransaccionBD()
    : TransaccionBD(gdbDatos.get())
{
}

TransaccionBD::TransaccionBD(BaseDatos* bd)
    : m_bd(bd)
{
    if (!m_bd)
        return;
    m_nivel = m_bd->m_profundidad + 1;
    if (m_nivel == 1)
        m_bd->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    else
        m_bd->ejecutar(QStringLiteral("SAVEPOINT ") + puntoDe(m_nivel));
    // Raised only once the statement has run: if it throws, the depth stays as it was.
    m_bd->m_profundidad = m_nivel;
}

TransaccionBD::~TransaccionBD()
{
    if (!activa())
        return;
    try {
        rollback();
    } catch (...) {
        // Nothing may leave a destructor; the engine may already have rolled
        // the transaction back by itself after an I/O or busy error.
    }
}

void TransaccionBD::commit()
{
    if (!activa())
        return;
    if (m_nivel == 1)
        m_bd->ejecutar(QStringLiteral("COMMIT"));
    else
        m_bd->ejecutar(QStringLiteral("RELEASE ") + puntoDe(m_nivel));
    terminar();
}

void TransaccionBD::rollback()
{
    if (!activa())
        return;
    // Ended before the statements, so a failure below leaves the depth already lowered.
    terminar();
    if (!m_bd->enTransaccion())
        return;
    if (m_nivel == 1) {
        m_bd->ejecutar(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the work but keeps the savepoint; RELEASE then removes it.
        m_bd->ejecutar(QStringLiteral("ROLLBACK TO ") + puntoDe(m_nivel));
        m_bd->ejecutar(QStringLiteral("RELEASE ") + puntoDe(m_nivel));
    }
}

void TransaccionBD::terminar()
{
    m_terminada = true;
    m_bd->m_profundidad = m_nivel - 1;
}
