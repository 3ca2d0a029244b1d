/*
 * Checks the data of a remittance header before it is saved: Validar returns the first refusal it
 * meets, and DescripcionRepetida looks for the same description under another id.
 */
#include "FichaRemesa.h"

#include "CRemesasCtrl.h"
#include "Reloj.h"

namespace {

// The position is the option index that TipoDeOpcion receives, so the order must not change.
const char* const kTipos[] = {"ZVT", "ZVN", "OET", "OEN"};

} // namespace

QString FichaRemesa::TipoDeOpcion(int opcion)
{
    return opcion >= 0 && opcion < 4 ? QString::fromLatin1(kTipos[opcion]) : QString();
}

bool FichaRemesa::DescripcionRepetida(const QString& descripcion, const QString& tipo, double idPropio)
{
    if (tipo.isEmpty())
        return false;
    const double encontrada = CRemesasCtrl().lngBuscarDescripcion(descripcion.trimmed(), tipo);
    // Zero means nothing found; finding the record's own id is no repetition.
    return encontrada != 0 && encontrada != idPropio;
}

std::optional<FichaRemesa::Rechazo> FichaRemesa::Validar(const QString& descripcion, const QDate& fechaProceso,
                                                         int opcion)
{
    if (descripcion.trimmed().isEmpty())
        return Rechazo{10052, Foco::Descripcion, true};
    // Counted with the outer blanks: 50 characters pass, 51 do not.
    if (descripcion.size() > 50)
        return Rechazo{10091, Foco::Descripcion, false};
    if (fechaProceso < Reloj::hoy())
        return Rechazo{11226, Foco::Ninguno, false};
    // Without a type the record could not be stored at all.
    if (TipoDeOpcion(opcion).isEmpty())
        return Rechazo{11420, Foco::Tipo, false};
    return std::nullopt;
}
