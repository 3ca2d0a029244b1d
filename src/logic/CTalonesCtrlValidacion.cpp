/*
 * Judges one talon that arrives either as a grid row or as a keyed collection. Both shapes are
 * copied into a ReglasTalon::Documento and passed with options to ReglasTalon::validar, which
 * holds the rules. The grid path also writes to its row: it blanks the incident column first, may
 * receive a customer through a callback, and leaves the incident text when the talon fails. The
 * collection path gives back only the verdict. The overloads that take the document types as text
 * convert them and forward.
 */
#include "CTalonesCtrl.h"

#include "ReglasTalon.h"

namespace {
constexpr int kColIncidencias = 16;
constexpr int kColCliente = 11;

bool esGridBolsa(const QString& nombre)
{
    return nombre.compare(QLatin1String("SPRORDENES"), Qt::CaseInsensitive) == 0
           || nombre.compare(QLatin1String("SPRERRONEOS"), Qt::CaseInsensitive) == 0;
}
} // namespace

bool CTalonesCtrl::ValidarTalon(FilaValidacion& spr, const TiposDocumento& tipos, bool blnValidarTipo,
                                bool blnSelColumn, bool blnValidarCtanCltes, ConsultasBolsa* consultas)
{
    ReglasTalon::Documento d;
    d.cuenta = spr.texto(2);
    d.importe = spr.texto(7);
    d.numDoc = spr.texto(3);
    d.dcNumDoc = spr.texto(4);
    d.codDoc = spr.texto(5);
    d.dcCodDoc = spr.texto(6);
    d.fechaVto = spr.texto(8);
    d.cobroTimbre = spr.texto(9);
    d.cliente = spr.texto(kColCliente);
    d.idTalon = spr.texto(17);
    // Blanked before the rules run, so a row that passes now does not keep the incidents of an
    // earlier run.
    spr.fijarTexto(kColIncidencias, QString());

    ReglasTalon::Opciones o;
    o.forma = ReglasTalon::Forma::FilaGrid;
    o.gridBolsa = esGridBolsa(spr.nombreGrid());
    o.tipos = &tipos;
    o.validarTipo = blnValidarTipo;
    o.validarCtanCltes = blnValidarCtanCltes;
    // Lets the rules write a customer straight into the row. The lambda holds a reference to spr,
    // which is enough because the options die with this call.
    o.asignarCliente = [&spr](const QString& cliente) { spr.fijarTexto(kColCliente, cliente); };
    o.consultas = consultas;

    const ReglasTalon::Resultado r = ReglasTalon::validar(d, o);
    if (r.valido)
        return true;
    // The cursor goes to the first incident, and a column of 0 or less means there is no cell to
    // go to. An invalid result must therefore carry at least one incident.
    if (blnSelColumn && r.incidencias.first().columna > 0)
        spr.activarCelda(r.incidencias.first().columna);
    spr.fijarTexto(kColIncidencias, r.texto());
    return false;
}

bool CTalonesCtrl::ValidarTalon(FilaValidacion& spr, const QString& strTiposDoc, bool blnValidarTipo,
                                bool blnSelColumn, bool blnValidarCtanCltes)
{
    return ValidarTalon(spr, TiposDocumento::desdeTexto(strTiposDoc), blnValidarTipo, blnSelColumn,
                        blnValidarCtanCltes);
}

bool CTalonesCtrl::ValidarTalonSinIncidencias(const Coleccion& colDatosTalon, const TiposDocumento& tipos,
                                              bool blnValidarTipo)
{
    ReglasTalon::Documento d;
    d.cuenta = colDatosTalon.text(QStringLiteral("CCC"));
    d.cliente = colDatosTalon.text(QStringLiteral("Cliente"));
    d.importe = colDatosTalon.text(QStringLiteral("Importe"));
    d.fechaVto = colDatosTalon.text(QStringLiteral("FechaVto"));
    d.idTalon = colDatosTalon.text(QStringLiteral("IdTalon"));
    d.numDoc = colDatosTalon.text(QStringLiteral("NumDoc"));
    d.codDoc = colDatosTalon.text(QStringLiteral("CodDoc"));
    d.dcNumDoc = colDatosTalon.text(QStringLiteral("DCNumDoc"));
    d.dcCodDoc = colDatosTalon.text(QStringLiteral("DCCodDoc"));
    d.cobroTimbre = colDatosTalon.text(QStringLiteral("CobroTimbre"));

    ReglasTalon::Opciones o;
    o.forma = ReglasTalon::Forma::Registro;
    o.tipos = &tipos;
    o.validarTipo = blnValidarTipo;
    o.validarCtanCltes = false;
    // Messages are switched off because only the verdict is read here.
    o.conMensajes = false;
    return ReglasTalon::validar(d, o).valido;
}

bool CTalonesCtrl::ValidarTalonSinIncidencias(const Coleccion& colDatosTalon, const QString& strTiposDoc,
                                              bool blnValidarTipo)
{
    return ValidarTalonSinIncidencias(colDatosTalon, TiposDocumento::desdeTexto(strTiposDoc), blnValidarTipo);
}
