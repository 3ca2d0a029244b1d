#include "ReglasFichaTalon.h"

#include "DigitosControl.h"

#include <QRegularExpression>

namespace ReglasFichaTalon {

namespace {

bool algunaConTexto(std::initializer_list<const QString*> cajas)
{
    for (const QString* c : cajas)
        if (!c->trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

bool esZelvarone(const QString& tipoRemesa)
{
    return tipoRemesa == QLatin1String("ZVN") || tipoRemesa == QLatin1String("ZVT");
}

bool esOtrasEntidades(const QString& tipoRemesa)
{
    return tipoRemesa == QLatin1String("OEN") || tipoRemesa == QLatin1String("OET");
}

Entidad reglaEntidad(const QString& tipoRemesa, const QString& texto, bool cargando)
{
    const QString t = texto.trimmed();
    const bool cuatro = t.size() == 4;
    if (esOtrasEntidades(tipoRemesa) && t == kEntidadPropia)
        return cargando ? Entidad::Nada : Entidad::RechazoOtrasEntidades;
    if (esOtrasEntidades(tipoRemesa) && texto != kEntidadPropia && cuatro)
        return Entidad::NombreBanco;
    if (esZelvarone(tipoRemesa) && texto != kEntidadPropia && cuatro)
        return cargando ? Entidad::Nada : Entidad::RechazoZelvarone;
    if (esZelvarone(tipoRemesa) && texto == kEntidadPropia && cuatro)
        return Entidad::NombreBancoYBloquear;
    return cuatro ? Entidad::NombreBanco : Entidad::SinNombre;
}

int textoRechazo(Entidad regla)
{
    switch (regla) {
    case Entidad::RechazoOtrasEntidades:
        return 11339;
    case Entidad::RechazoZelvarone:
        return 11338;
    default:
        return 0;
    }
}

bool blnCuentaCompleta(const QString& entidad, const QString& oficina, const QString& dc, const QString& numero)
{
    const QString e = entidad.trimmed();
    const QString o = oficina.trimmed();
    const QString d = dc.trimmed();
    const QString n = numero.trimmed();
    if (e.size() != 4 || o.size() != 4 || d.size() != 2 || n.size() != 10)
        return false;
    return d == Globals::strDigitosControl(e + o, n);
}

LineasIBAN lineasIBAN(const QString& entidad, const QString& oficina, const QString& dc, const QString& numero)
{
    LineasIBAN l;
    const QString e = entidad.trimmed();
    const QString o = oficina.trimmed();
    const QString d = dc.trimmed();
    const QString n = numero.trimmed();
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{20}$"));
    // Only digits have IBAN check digits; other text leaves the label as it is.
    if (e.size() == 4 && o.size() == 4 && d.size() == 2 && n.size() == 10 && digitos.match(e + o + d + n).hasMatch()) {
        l.iban = Globals::strDigitosIBAN(e + o + d + n);
        l.ibanCalculado = true;
    }
    l.grupo[0] = entidad;
    l.grupo[1] = oficina;
    l.grupo[2] = dc;
    if (!numero.isEmpty()) {
        l.grupo[2] += numero.mid(0, 2);
        l.grupo[3] = numero.mid(2, 4);
        l.grupo[4] = numero.mid(6, 4);
    }
    return l;
}

bool blnCuentaEnPreset(const QString& tipoRemesa, const QString& entidad, const QString& oficina, const QString& dc,
                       const QString& numero)
{
    if (esOtrasEntidades(tipoRemesa))
        return !algunaConTexto({&entidad, &oficina, &dc, &numero});
    if (esZelvarone(tipoRemesa))
        return entidad.trimmed() == kEntidadPropia && !algunaConTexto({&oficina, &dc, &numero});
    return false;
}

bool blnTipoCoincide(const QString& tipoRemesa, const QString& tipoCuentaCliente)
{
    if (esZelvarone(tipoRemesa))
        return tipoCuentaCliente == QLatin1String("ZV");
    if (esOtrasEntidades(tipoRemesa))
        return tipoCuentaCliente == QLatin1String("OE");
    return false;
}

DecisionCliente aceptarCliente(bool soloCliente, const QString& elegida, const QString& tipoRemesa,
                               const QString& entidad, const QString& oficina, const QString& dc,
                               const QString& numero)
{
    DecisionCliente d;
    const bool hayElegida = !elegida.trimmed().isEmpty();
    const QString banco = elegida.left(4);
    AccionCliente soloElCliente;
    soloElCliente.focoImporte = true;
    AccionCliente conLaCuenta = soloElCliente;
    conLaCuenta.conCuenta = true;

    if (soloCliente) {
        d.siSi = soloElCliente;
        if (!hayElegida) {
            d.siSi.focoImporte = false;
            d.siSi.desbloquearEntidad = true;
        }
        return d;
    }
    if (!hayElegida) {
        d.preguntar = algunaConTexto({&entidad, &oficina, &dc, &numero});
        d.siNo.desbloquearEntidad = true;
        d.siSi.desbloquearEntidad = true;
        d.siSi.conCuenta = true;
        return d;
    }
    d.siNo = soloElCliente;
    d.siSi = conLaCuenta;
    if (esOtrasEntidades(tipoRemesa)) {
        d.preguntar = algunaConTexto({&entidad, &oficina, &dc, &numero});
        if (banco == kEntidadPropia)
            d.siSi = AccionCliente{11358, false, false, false};
    } else if (esZelvarone(tipoRemesa)) {
        d.preguntar = algunaConTexto({&oficina, &dc, &numero})
                      || (!entidad.trimmed().isEmpty() && entidad.trimmed() != kEntidadPropia);
        if (banco != kEntidadPropia)
            d.siSi = AccionCliente{11359, false, false, false};
    } else {
        d.preguntar = algunaConTexto({&entidad, &oficina, &dc, &numero});
    }
    return d;
}

Importe totalReferencias(const QStringList& importes)
{
    Importe total;
    for (const QString& texto : importes) {
        if (texto.trimmed().isEmpty())
            continue;
        if (const std::optional<Importe> i = Importe::parse(texto.trimmed()))
            total = total + *i;
    }
    return total;
}

bool blnImporteReferenciaLleno(const QString& texto, const QString& separador)
{
    const qsizetype p = separador.isEmpty() ? -1 : texto.indexOf(separador);
    if (p < 0)
        return texto.size() == 10;
    return p + 1 == 10 || texto.size() == p + 1 + 2;
}

} // namespace ReglasFichaTalon
