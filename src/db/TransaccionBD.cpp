#include "TransaccionBD.h"

#include "BaseDatos.h"
#include "cConexion.h"

TransaccionBD::TransaccionBD()
    : TransaccionBD(gdbDatos.get())
{
}

TransaccionBD::TransaccionBD(BaseDatos* bd)
    : m_bd(bd)
{
    if (!m_bd)
        return;
    m_nivel = m_bd->abrirNivel();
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
    m_bd->confirmarNivel(m_nivel);
    m_terminada = true;
}

void TransaccionBD::rollback()
{
    if (!activa())
        return;
    m_terminada = true;
    m_bd->deshacerNivel(m_nivel);
}
