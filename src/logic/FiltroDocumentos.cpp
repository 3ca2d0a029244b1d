/*
 * Builds the display rows of a document search: a header for each run of documents of one type,
 * the documents themselves, a subtotal, and the grand total at the end. FiltrarDocumentos takes
 * the ids from the search and reads each document, its remittance, customer and account
 * separately. The helpers above it format dates, amounts and accounts and make the header and sum
 * rows. Rows are appended to filas, so whatever it already holds stays in front.
 */
#include "FiltroDocumentos.h"

#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "Importe.h"
#include "Regional.h"
#include "VariablesGlobales.h"

#include <QDate>
#include <QHash>

namespace {

// What the rows need from a remittance; the fields stay blank when it is not found.
struct DatosRemesa {
    QString tipo;
    QString descripcion;
    QVariant ultimoEnvio;
};

bool vacio(const QVariant& v)
{
    // Text made only of blanks counts as empty too, so such a field shows nothing.
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

QString textoOVacio(const QVariant& v)
{
    return vacio(v) ? QString() : v.toString();
}

/// A stored ISO date shown in the run's date format.
QString textoFecha(const QVariant& v)
{
    if (vacio(v))
        return QString();
    // Only the first 10 characters are parsed, so a time after the date is ignored. Text that is
    // not an ISO date is shown as stored.
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (!d.isValid())
        return v.toString();
    QString formato = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
    // Qt reads "mm" as minutes and "MM" as months. With "dd/mm/yyyy", a stored "2024-03-05"
    // becomes "05/03/2024".
    formato.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return d.toString(formato);
}

QString textoImporte(Importe i)
{
    return Regional::actual().formatearCentimos(i.centimos(), QStringLiteral("#,##0.00"));
}

/// "EEEEOOOODDNNNNNNNNNN" as the four parts joined by the middle dot.
QString textoCuenta(const QString& c)
{
    const QChar punto(0x00B7);
    return c.mid(0, 4) + punto + c.mid(4, 4) + punto + c.mid(8, 2) + punto + c.mid(10, 10);
}

FiltroDocumentos::FilaConsulta filaCabecera(const QString& tipo)
{
    FiltroDocumentos::FilaConsulta f;
    f.clase = FiltroDocumentos::ClaseFila::Cabecera;
    f.fondo = FiltroDocumentos::colorCabecera();
    f.bloqueada = true;
    f.etiquetaNegrita = true;
    // The Col constants count from 1 and celdas from 0, hence the - 1 here and in the other rows.
    f.celdas[FiltroDocumentos::ColTipo - 1] = tipo;
    f.celdas[FiltroDocumentos::ColRemesa - 1] = FiltroDocumentos::EtiquetaTipo(tipo);
    return f;
}

FiltroDocumentos::FilaConsulta filaSuma(FiltroDocumentos::ClaseFila clase, Importe suma)
{
    FiltroDocumentos::FilaConsulta f;
    f.clase = clase;
    const bool total = clase == FiltroDocumentos::ClaseFila::Total;
    f.fondo = total ? FiltroDocumentos::colorTotal() : FiltroDocumentos::colorCabecera();
    f.negrita = true;
    f.celdas[FiltroDocumentos::ColEnviado - 1] = total ? QStringLiteral("Total") : QStringLiteral("Subtotal");
    f.celdas[FiltroDocumentos::ColImporte - 1] = textoImporte(suma);
    return f;
}

} // namespace

int FiltroDocumentos::ImagenEstado(int estado)
{
    // A state outside 1 to 4, such as the 0 that toInt gives for a null value, gets 0.
    switch (estado) {
    case 1:
        return 7;
    case 2:
        return 8;
    case 3:
        return 9;
    case 4:
        return 12;
    default:
        return 0;
    }
}

QString FiltroDocumentos::EtiquetaTipo(const QString& codigo)
{
    // Holds pointers to the global labels, so their text is the one current at the call.
    const std::pair<const char*, const QString*> etiquetas[] = {{"OET", &gstrOtrasEntMenor},
                                                                {"OEN", &gstrOtrasEntMayor},
                                                                {"ZVT", &gstrZelvMenor},
                                                                {"ZVN", &gstrZelvMayor},
                                                                {"SR", &gstrAltaDocumentos}};
    for (const auto& [c, etiqueta] : etiquetas)
        if (codigo == QLatin1String(c))
            return *etiqueta;
    return QString();
}

bool FiltroDocumentos::FiltrarDocumentos(std::vector<FilaConsulta>& filas)
{
    CTalonesDB talones;
    Recordset rs = talones.FiltrarDocumentos();
    if (rs.isNull() || rs.Eof())
        return false;

    CRemesasDB remesas;
    // Many documents share a remittance: read each one once per fill.
    QHash<qint64, DatosRemesa> leidas;
    // The reference points into the hash, and a later insert may move its contents, so the result
    // must be copied, as the loop does. A remittance that is not found is kept with blank data and
    // not looked up again.
    auto remesa = [&](const QVariant& id) -> const DatosRemesa& {
        const qint64 clave = id.toLongLong();
        auto it = leidas.constFind(clave);
        if (it != leidas.constEnd())
            return *it;
        DatosRemesa d;
        Recordset r = remesas.GetRemesa(double(clave));
        if (!r.isNull() && !r.Eof()) {
            d.tipo = r.value(QStringLiteral("IdTipo")).toString();
            d.descripcion = textoOVacio(r.value(QStringLiteral("Descripcion")));
            d.ultimoEnvio = r.value(QStringLiteral("FUltimoEnvio"));
        }
        return *leidas.insert(clave, d);
    };

    Importe subtotal;
    Importe total;
    bool primera = true;
    QString grupo;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant idTalon = rs.value(QStringLiteral("CodTalon"));
        // Reading the document before the group test keeps one that is gone from opening a group
        // with no rows.
        Recordset t = talones.GetTalon(idTalon.toDouble());
        if (t.isNull() || t.Eof())
            continue; // deleted since the search ran
        const QVariant idRemesa = t.value(QStringLiteral("CodRemesa"));
        const DatosRemesa r = remesa(idRemesa);

        // A group opens whenever the type differs from the previous document's, so a type gets a
        // single group only if the search delivers its documents together.
        if (primera) {
            filas.push_back(filaCabecera(r.tipo));
            grupo = r.tipo;
            primera = false;
        } else if (r.tipo != grupo) {
            // The subtotal must reach total before it is reset. With 100 and 50 in the first group
            // and 30 in the second, the subtotals are 150 and 30 and the total 180.
            total += subtotal;
            filas.push_back(filaSuma(ClaseFila::Subtotal, subtotal));
            subtotal = Importe();
            filas.push_back(filaCabecera(r.tipo));
            grupo = r.tipo;
        }

        FilaConsulta f;
        f.clase = ClaseFila::Documento;
        f.fondo = colorDocumento();
        f.celdas[ColIdRemesa - 1] = QString::number(idRemesa.toLongLong());
        f.celdas[ColIdTalon - 1] = QString::number(idTalon.toLongLong());
        f.celdas[ColRemesa - 1] = r.descripcion;
        f.imagen = ImagenEstado(t.value(QStringLiteral("Estado")).toInt());
        Recordset cliente = talones.GetDatosClienteTalon(idTalon.toDouble());
        // No customer row leaves the cell blank; a row with a null name shows GENERICO.
        if (!cliente.isNull() && !cliente.Eof()) {
            const QVariant nombre = cliente.value(QStringLiteral("NombreCli"));
            f.celdas[ColCliente - 1] = nombre.isNull() ? QStringLiteral("GENERICO") : nombre.toString();
        }
        const QVariant cuenta = t.value(QStringLiteral("CodCtaCliente"));
        if (!cuenta.isNull())
            f.celdas[ColCuenta - 1] = textoCuenta(talones.GetCuenta(cuenta.toDouble()));
        f.celdas[ColNumDoc - 1] = textoOVacio(t.value(QStringLiteral("NumDoc")));
        f.celdas[ColCodDoc - 1] = textoOVacio(t.value(QStringLiteral("CodDoc")));
        f.celdas[ColVto - 1] = textoFecha(t.value(QStringLiteral("FechaVto")));
        f.celdas[ColEnviado - 1] = textoFecha(r.ultimoEnvio);
        const QVariant importe = t.value(QStringLiteral("Importe"));
        // A null amount leaves the cell blank and adds nothing to the subtotal.
        if (!importe.isNull()) {
            const Importe i = Importe::deEuros(importe.toDouble());
            f.celdas[ColImporte - 1] = textoImporte(i);
            subtotal += i;
        }
        filas.push_back(std::move(f));
    }
    // Still true when every document found was gone on reading: no group was opened, so no sum
    // rows are due.
    if (primera)
        return false;
    // The loop closes a group only when the next one begins, so the last group is closed here.
    total += subtotal;
    filas.push_back(filaSuma(ClaseFila::Subtotal, subtotal));
    filas.push_back(filaSuma(ClaseFila::Total, total));
    return false;
}
