#include "ReintentoClave.h"

#include "MsgBox.h"
#include "Ocupacion.h"
#include "TransaccionBD.h"
#include "cConexion.h"

#include <optional>

#include <QHash>

namespace {
QHash<QString, int>& choquesForzados()
{
    static QHash<QString, int> pendientes;
    return pendientes;
}

bool consumirChoque(const QString& miembro)
{
    auto& pendientes = choquesForzados();
    const auto it = pendientes.find(miembro);
    if (it == pendientes.end() || it.value() <= 0)
        return false;
    if (--it.value() == 0)
        pendientes.erase(it);
    return true;
}
} // namespace

bool ReintentoClave::ejecutar(const std::function<bool()>& intento)
{
    for (;;) {
        ++m_contador;
        bool escrito = false;
        {
            // Inside the caller's transaction an attempt needs no savepoint of
            // its own: a refused row writes nothing and a failure is undone by
            // the caller's guard. A forced clash must undo the row it wrote.
            const bool forzado = !choquesForzados().isEmpty() && consumirChoque(m_aviso.textoMiembro());
            std::optional<TransaccionBD> transaccion;
            if (forzado || !gdbDatos || !gdbDatos->enTransaccion())
                transaccion.emplace();
            escrito = intento() && !forzado;
            if (escrito && transaccion)
                transaccion->commit();
        }
        if (escrito) {
            m_contador = 0;
            return true;
        }
        if (m_contador > MaxIntentos - 1) {
            m_contador = 0;
            // Not while the caller's transaction holds the write lock.
            Ocupacion::trasTransaccion([aviso = m_aviso] {
                MsgBox::Show(aviso.textoMensaje(), vb::vbOKOnly | vb::vbInformation, aviso.textoTitulo());
            });
            return false;
        }
    }
}

void ReintentoClave::forzarChoques(const QString& miembro, int n)
{
    if (n > 0)
        choquesForzados().insert(miembro, n);
    else
        choquesForzados().remove(miembro);
}

int ReintentoClave::choquesPendientes(const QString& miembro)
{
    return choquesForzados().value(miembro, 0);
}

void ReintentoClave::olvidarChoques()
{
    choquesForzados().clear();
}
