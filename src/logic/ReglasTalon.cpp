#include "ReglasTalon.h"

#include "CClientesDB.h"
#include "CTalonesDB.h"
#include "ConsultasBolsa.h"
#include "DigitosControl.h"
#include "Fechas.h"
#include "Importe.h"
#include "Regional.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "VariablesGlobales.h"

#include <utility>

namespace {

enum class Clase { Ninguna, SR, ZV, OE };

QString texto(const char* codigo)
{
    return LoadResCodigo(QString::fromLatin1(codigo));
}

bool esNumero(const QString& t)
{
    return TextoNumerico::valorRegional(t).has_value();
}

bool soloDigitos(QStringView t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool enLista(const QString& prefijo, std::initializer_list<const char*> lista)
{
    for (const char* p : lista)
        if (prefijo == QLatin1String(p))
            return true;
    return false;
}

/// Cents of a number text with the run's separators; nothing when it is not one.
std::optional<qint64> centimos(const QString& t)
{
    const std::optional<double> v = TextoNumerico::valorRegional(t);
    if (!v)
        return std::nullopt;
    return Importe::deEuros(*v).centimos();
}

class Recolector {
public:
    Recolector(ReglasTalon::Resultado& r, bool conMensajes) : m_r(r), m_conMensajes(conMensajes) {}

    template <typename Texto>
    void falla(int regla, int columna, Texto&& mensaje)
    {
        m_r.valido = false;
        if (!m_conMensajes)
            return;
        // Two rules may find the same fault (an empty check digit is also a
        // wrong one): the clerk reads it once.
        QString texto = std::forward<Texto>(mensaje)();
        for (const ReglasTalon::Incidencia& i : m_r.incidencias)
            if (i.mensaje == texto)
                return;
        m_r.incidencias.append({regla, columna, std::move(texto)});
    }

private:
    ReglasTalon::Resultado& m_r;
    bool m_conMensajes;
};

} // namespace

QString ReglasTalon::Resultado::texto() const
{
    QString t;
    for (const Incidencia& i : incidencias)
        t += QStringLiteral("- ") + i.mensaje + QStringLiteral("\r\n");
    return t;
}

QDate ReglasTalon::fechaDeTexto(const QString& t)
{
    if (t.size() != 10 || t.at(2).isDigit() || t.at(5).isDigit())
        return QDate();
    const QStringView v(t);
    const QStringView a = v.mid(0, 2);
    const QStringView b = v.mid(3, 2);
    const QStringView anio = v.mid(6, 4);
    if (!soloDigitos(a) || !soloDigitos(b) || !soloDigitos(anio))
        return QDate();
    const bool mesPrimero = gstrFormatoFecha.startsWith(QLatin1String("mm"), Qt::CaseInsensitive);
    const int dia = (mesPrimero ? b : a).toInt();
    const int mes = (mesPrimero ? a : b).toInt();
    return QDate(anio.toInt(), mes, dia); // invalid for 31/02
}

QString ReglasTalon::textoFecha(const QDate& fecha)
{
    if (!fecha.isValid() || fecha.year() < 1 || fecha.year() > 9999)
        return QString();
    const QString sep = gstrSeparadorFecha.isEmpty() ? QStringLiteral("/") : gstrSeparadorFecha;
    const auto dos = [](int n) {
        const QChar d[2] = {QChar(char16_t(u'0' + n / 10)), QChar(char16_t(u'0' + n % 10))};
        return QString(d, 2);
    };
    const bool mesPrimero = gstrFormatoFecha.startsWith(QLatin1String("mm"), Qt::CaseInsensitive);
    const QString dia = dos(fecha.day());
    const QString mes = dos(fecha.month());
    return (mesPrimero ? mes : dia) + sep + (mesPrimero ? dia : mes) + sep + dos(fecha.year() / 100)
           + dos(fecha.year() % 100);
}

ReglasTalon::Resultado ReglasTalon::validar(const Documento& d, const Opciones& o)
{
    Resultado r;
    Recolector f(r, o.conMensajes);
    const bool fila = o.forma == Forma::FilaGrid;
    const auto msg = [](QString m) { return [m = std::move(m)] { return m; }; };

    // Rule 1: the account, and with it the document's kind.
    bool cuentaFallida = false;
    Clase clase = Clase::Ninguna;
    QString cuenta20 = fila ? QString() : d.cuenta;
    if (d.cuenta.isEmpty() || d.cuenta.trimmed().size() < (fila ? 23 : 20)) {
        f.falla(1, 2, msg(QStringLiteral("La Cuenta no es correcta.")));
        cuentaFallida = true;
    } else {
        const QString entidad = d.cuenta.mid(0, 4);
        const QString oficina = d.cuenta.mid(fila ? 5 : 4, 4);
        const QString dc = d.cuenta.mid(fila ? 10 : 8, 2);
        const QString numero = d.cuenta.mid(fila ? 13 : 10, 10);
        if (Globals::strDigitosControl(entidad + oficina, numero) != dc) {
            f.falla(1, 2, msg(QStringLiteral("El DC de la Cuenta no es correcto.")));
            cuentaFallida = true;
        }
        if (!fila || o.gridBolsa)
            clase = Clase::SR;
        else
            clase = entidad == QLatin1String("9163") ? Clase::ZV : Clase::OE;
        if (fila)
            cuenta20 = entidad + oficina + dc + numero;
    }

    const QString& num = d.numDoc;
    const QString& cod = d.codDoc;
    const QString prefijo = cod.left(2);

    // Rule 2: the document number.
    if (num.isEmpty())
        f.falla(2, 3, msg(QStringLiteral("Falta especificar el Número de Documento.")));
    else if (num.size() != 7 || !esNumero(num))
        f.falla(2, 3, msg(QStringLiteral("El Número de Documento no es correcto.")));

    // Rule 3: its check digit is there (grid rows only).
    if (fila && d.dcNumDoc.trimmed().isEmpty())
        f.falla(3, 4, [] { return texto("1351"); });

    // Rule 4: its check digit is right. A code or number with other
    // characters than digits cannot give a check digit: it fails here too.
    if (cod != QLatin1String("8299") && !num.isEmpty() && !cod.isEmpty() && cod.size() == 4 && num.size() == 7) {
        const QString documento = cod + num;
        if (!soloDigitos(documento) || Globals::strDigitoControlDocumento(documento) != d.dcNumDoc)
            f.falla(4, 4, [] { return texto("1351"); });
    }

    // Rule 5: the document code.
    if (cod.isEmpty())
        f.falla(5, 5, msg(QStringLiteral("Falta especificar el Código de Documento.")));
    else if (cod.size() != 4)
        f.falla(5, 5, msg(QStringLiteral("El Código de Documento no es correcto.")));
    else if (o.validarTipo && (o.tipos == nullptr || !o.tipos->contiene(prefijo)))
        f.falla(5, 5, [] { return texto("1345"); });
    else if (!esNumero(cod))
        f.falla(5, 5, msg(QStringLiteral("El Código de Documento no es correcto.")));
    else if (clase == Clase::ZV && prefijo == QLatin1String("77"))
        f.falla(5, 5, msg(QStringLiteral("El Código de Documento del Talón es incorrecto si la remesa es Zelvarone")));

    // Rule 6: the code's check digit.
    if (!cod.isEmpty()
        && (d.dcCodDoc.isEmpty() || (cod.size() == 4 && d.dcCodDoc != Globals::strDigitoControlEntidad(cod))))
        f.falla(6, 6, msg(QStringLiteral("El DC del Código de Documento no es correcto.")));

    // Rule 7: the amount, and the limit of some families (compared in cents).
    {
        const QString t = d.importe.trimmed();
        const std::optional<qint64> cents = d.importe.isEmpty() ? std::nullopt : centimos(t);
        if (!cents || t == TextoNumerico::separadorDecimal() || *cents == 0) {
            f.falla(7, 7, msg(QStringLiteral("Falta especificar el Importe.")));
        } else if (cod.size() > 1 && enLista(prefijo, {"43", "76", "83", "91", "77"})) {
            const std::optional<double> limite = TextoNumerico::valorRegional(gstrImporteValidacion);
            if (limite && *cents >= Importe::deEuros(*limite).centimos())
                f.falla(7, 7, [&] {
                    return QStringLiteral("El Importe del Talón es incorrecto, tiene que ser menor que ")
                           + Regional::actual().formatear(*limite, QStringLiteral("#,###.00"))
                           + QStringLiteral(" € para este Código de Documento");
                });
        }
    }

    // Rule 8: the due date. A date that cannot be is refused in every kind.
    if (d.fechaVto.isEmpty()) {
        f.falla(8, 8, msg(QStringLiteral("Falta especificar la Fecha de Vencimiento.")));
    } else {
        const QDate vto = fechaDeTexto(d.fechaVto);
        if (!vto.isValid()) {
            f.falla(8, 8, [] { return texto("1346"); });
        } else if (clase == Clase::ZV && vto > Reloj::hoy()) {
            f.falla(8, 8, [] { return texto("1347") + QLatin1Char(' ') + texto("1348"); });
        } else if (clase == Clase::OE && vto > Globals::dtmSiguienteDiaHabil(Reloj::hoy())) {
            f.falla(8, 8, [] { return texto("1347") + QLatin1Char(' ') + texto("1349"); });
        }
    }

    // Rule 9: the bearer type of promissory notes.
    if (enLista(prefijo, {"82", "90", "91", "83"}) && d.cobroTimbre.isEmpty())
        f.falla(9, 9, [] { return texto("1350"); });

    // Rule 10: an empty customer of a grid row becomes the generic one.
    QString cliente = d.cliente;
    if (fila && cliente.trimmed().isEmpty()) {
        cliente = cuentaFallida ? QString() : QStringLiteral("GENERICO");
        if (o.asignarCliente)
            o.asignarCliente(cliente);
    }

    // Rule 11: the generic customer may be forbidden.
    if (gstrGenericoError.toUpper() == QLatin1String("S")) {
        const QString c = cliente.trimmed().toUpper();
        if (c == QLatin1String("GENERICO") || c == QStringLiteral("GENÉRICO"))
            f.falla(11, 11, msg(QStringLiteral("El Cliente asignado a la Cuenta no puede ser el GENERICO.")));
    }

    // Rule 12: the same document already presented (any company). A silent
    // check that has already failed needs no look-up.
    if (o.conMensajes || r.valido) {
        const DocumentoExistente dup = o.consultas ? o.consultas->duplicado(cuenta20, num, d.idTalon)
                                                   : CTalonesDB().GetDocumentoExistente(cuenta20, num, d.idTalon);
        if (dup.existe) {
            f.falla(12, 0, [&] {
                // Another company's remittance is named by its company only.
                const QString donde =
                    dup.idOrdenante.compare(gstrIdOrdenante, Qt::CaseInsensitive) == 0
                        ? QStringLiteral(" en la remesa '") + dup.descripcion + QStringLiteral("' de la empresa '")
                        : QStringLiteral(" en una remesa de la empresa '");
                return texto("1356") + num.trimmed() + texto("1357") + d.cuenta.trimmed() + QLatin1Char(',') + donde
                       + dup.nombreEmpresa + QStringLiteral("'.")
                       + QStringLiteral(" Debe borrarlo de dicha remesa si quiere volver a presentarlo.");
            });
        }
    }

    // Rule 13: an account that several customers hold (grid rows only).
    const auto existeCliente = [&o](const QString& c) {
        return o.consultas ? o.consultas->existeCliente(c) : CClientesDB().blnExisteCliente(c);
    };
    if (fila && o.validarCtanCltes && existeCliente(cliente)) {
        const std::optional<double> id = TextoNumerico::valorRegional(d.idTalon);
        bool varios = false;
        if (id && *id != 0) {
            varios = (o.consultas ? o.consultas->estadoTalon(*id) : CTalonesDB().GetEstadoTalon(*id)) == 4;
        } else {
            QString ccc = cuenta20;
            QString otro = d.cliente;
            varios = CClientesDB().dblExisteCuentaOtroClienteAUTO(ccc, otro) != 0;
        }
        if (varios)
            f.falla(13, 0, msg(QStringLiteral("La Cuenta del talón pertenece a varios clientes, falta establecer el "
                                              "cliente definitivo.")));
    }
    return r;
}
