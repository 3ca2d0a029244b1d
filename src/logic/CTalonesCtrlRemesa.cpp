/*
 * Lists the documents of a remittance, or those not yet in one, and shows them in a grid.
 * FilasTalonesRemesa turns each record into a row of ready-made texts, and on the way checks
 * documents in state 3 again, storing state 1 for those that now pass; so loading the list can
 * write to the database. LoadSprTalones calls it and copies the rows to fixed columns.
 */
#include "CTalonesCtrl.h"

#include "CTalonesDB.h"
#include "Failure.h"
#include "FiltroCaracteres.h"
#include "Importe.h"
#include "ReglasTalon.h"
#include "Valor.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "TextoNumerico.h"
#include "fpSpread.h"

#include <QCoreApplication>
#include <QHash>
#include <QCursor>
#include <QGuiApplication>

#include <optional>

namespace {

/// The hourglass while the grid is filled, whatever way the fill ends.
class CursorEspera {
public:
    // Without a GUI application there is no cursor to change. The answer is kept in m_activo so
    // that the destructor restores exactly what was set.
    CursorEspera() : m_activo(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_activo)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~CursorEspera()
    {
        if (m_activo)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time, so copying is ruled out.
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;

private:
    bool m_activo;
};

// State 3, like any state not listed, gets picture 9 until the check in FilasTalonesRemesa
// succeeds.
int imagenDeEstado(qint64 estado)
{
    switch (estado) {
    case 1: return 7;
    case 2: return 8;
    case 4: return 12;
    default: return 9;
    }
}

} // namespace

// Returns 0, or an error number instead of throwing. Rows added before a failure stay in the list.
// IdRemesa works both ways: with blnSinRemesar it is overwritten with the id from gstrIdRemesaSR.
qint32 CTalonesCtrl::FilasTalonesRemesa(QList<FilaTalonRemesa>& filas, double& IdRemesa, bool blnSinRemesar)
{
    CursorEspera espera;
    filas.clear();
    try {
        CTalonesDB talones;
        if (blnSinRemesar)
            IdRemesa = gstrIdRemesaSR.trimmed().toDouble();
        Recordset rs = talones.GetTalonesRemesa(IdRemesa, blnSinRemesar);
        // Read once, and only when a document needs the check again: every
        // remittance's documents may pass it, not only the bag's.
        std::optional<TiposDocumento> tipos;
        // Columns by position: looked up once, not on every row.
        const auto indice = [&rs](const char* alias) {
            // Ignores case in the column names. A missing column throws a Failure, which the catch
            // below turns into the return value.
            for (int i = 0; i < rs.FieldCount(); ++i)
                if (rs.FieldName(i).compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
                    return i;
            throw Failure(3265, QStringLiteral("CTalonesCtrl.LoadSprTalones"),
                          QStringLiteral("No se encontró el elemento en la colección que corresponde con el nombre "
                                         "o el ordinal solicitado."));
        };
        int cEstado = 0, cCuenta = 0, cCliente = 0, cCodCliente = 0, cImporte = 0, cFecha = 0, cId = 0, cNumDoc = 0,
            cCodDoc = 0, cDCNumDoc = 0, cDCCodDoc = 0, cTimbre = 0;
        // A null recordset has no columns to look up; the loop is then skipped too, and the result
        // is an empty list and 0.
        if (!rs.isNull()) {
            cEstado = indice("estado");
            cCuenta = indice("CuentaCli");
            cCliente = indice("Cliente");
            cCodCliente = indice("CodCliente");
            cImporte = indice("importe");
            cFecha = indice("Fecha");
            cId = indice("CodTalon");
            cNumDoc = indice("NumDoc");
            cCodDoc = indice("CodDoc");
            cDCNumDoc = indice("DCNumDoc");
            cDCCodDoc = indice("DCCodDoc");
            cTimbre = indice("IndCobroTimbre");
        }

        if (!rs.isNull())
            filas.reserve(int(rs.RecordCount()));
        QHash<QString, QString> textosFecha;
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
            FilaTalonRemesa f;
            const qint64 estado = rs.value(cEstado).toLongLong();
            f.imagen = imagenDeEstado(estado);
            f.estado = QString::number(estado);

            const QVariant cuentaCli = rs.value(cCuenta);
            const bool conCuenta = !Valor::EsNulo(cuentaCli);
            if (conCuenta) {
                const QString ccc = Valor::Texto(cuentaCli);
                const QChar punto(0x00B7);
                // Built in place: one allocation per row instead of seven.
                const QStringView v(ccc);
                // The 3 extra characters are the dots: 12345678901234567890 becomes
                // 1234·5678·90·1234567890, 23 characters from 20.
                f.cuenta.reserve(ccc.size() + 3);
                f.cuenta.append(v.mid(0, 4)).append(punto).append(v.mid(4, 4)).append(punto).append(v.mid(8, 2))
                    .append(punto).append(v.mid(10));
                // The plain account is kept as well, because the check below and grid column 9 use
                // it without dots.
                f.cuentaSinFormato = ccc;
            }
            // A null name stays blank unless the row has an account and its customer code is
            // GENERICO, which is then shown as the name.
            const QVariant nombre = rs.value(cCliente);
            if (!Valor::EsNulo(nombre))
                f.cliente = Valor::Texto(nombre);
            else if (conCuenta && Valor::Texto(rs.value(cCodCliente)) == QLatin1String("GENERICO"))
                f.cliente = QStringLiteral("GENERICO");

            const QVariant importe = rs.value(cImporte);
            if (!Valor::EsNulo(importe))
                f.importe = Importe::deEuros(importe.toDouble()).formato();
            const QVariant fecha = rs.value(cFecha);
            if (!Valor::EsNulo(fecha)) {
                // A remittance's documents share few due dates: each stored
                // text is turned into the shown one once.
                const QString almacenada = fecha.toString();
                auto it = textosFecha.constFind(almacenada);
                if (it == textosFecha.constEnd())
                    it = textosFecha.insert(almacenada, ReglasTalon::textoFecha(ValoresDatos::fechaDeBD(fecha)));
                f.fechaVto = *it;
            }
            f.idTalon = Valor::Texto(rs.value(cId));
            f.numDoc = Valor::Texto(rs.value(cNumDoc));
            f.codDoc = Valor::Texto(rs.value(cCodDoc));

            // Only state 3 is checked again. The check gets the texts already built for the row,
            // so the amount and the date arrive as shown and a null one arrives empty.
            if (estado == 3) {
                Coleccion d;
                d.Add(f.cuentaSinFormato, QStringLiteral("CCC"));
                d.Add(f.cliente.trimmed(), QStringLiteral("Cliente"));
                d.Add(f.importe, QStringLiteral("Importe"));
                d.Add(f.fechaVto, QStringLiteral("FechaVto"));
                d.Add(f.idTalon, QStringLiteral("IdTalon"));
                d.Add(f.numDoc, QStringLiteral("NumDoc"));
                d.Add(f.codDoc, QStringLiteral("CodDoc"));
                d.Add(Valor::Texto(rs.value(cDCNumDoc)), QStringLiteral("DCNumDoc"));
                d.Add(Valor::Texto(rs.value(cDCCodDoc)), QStringLiteral("DCCodDoc"));
                d.Add(Valor::Texto(rs.value(cTimbre)), QStringLiteral("CobroTimbre"));
                if (!tipos)
                    tipos = TiposDocumento::desdeTexto(Tools::strTiposDocumentoValidos());
                // Three conditions run in order: the check passes, storing state 1 reports 0, and
                // the state read back is 1. If one fails, the later ones are skipped and the row
                // keeps picture 9 and state 3.
                const double id = Valor::Numero(rs.value(cId));
                // The row shows the document as valid only once it is stored so.
                if (ValidarTalonSinIncidencias(d, *tipos, true) && UpdateEstadoTalon(1, id) == 0
                    && talones.GetEstadoTalon(id) == 1) {
                    // The same picture imagenDeEstado gives for state 1, so the row looks as it
                    // will on the next load.
                    f.imagen = 7;
                    f.estado = QStringLiteral("1");
                }
            }
            filas.append(f);
        }
        return qint32(0);
    } catch (const Failure& f) {
        return qint32(f.number());
    } catch (const std::exception&) {
        return qint32(ErrNum::InvalidCall);
    }
}

namespace {
void celdaImporteTalon(fpSpread* spr, int col, int row)
{
    spr->setCol(col);
    spr->setRow(row);
    spr->setCellType(CellType::Float);
    spr->setTypeFloatDecimalChar(TextoNumerico::separadorDecimal().at(0));
    const QString miles = Tools::strSeparadorMiles();
    spr->setTypeFloatSepChar(miles.isEmpty() ? QChar() : miles.at(0));
    spr->setTypeFloatDecimalPlaces(2);
}

void celdaFechaTalon(fpSpread* spr, int col, int row)
{
    spr->setCol(col);
    spr->setRow(row);
    spr->setCellType(CellType::Date);
    // Any format other than this one shows the day first.
    if (gstrFormatoFecha == QLatin1String("mm/dd/yyyy"))
        spr->setTypeDateFormat(DateFormat::MMDDYY);
    else
        spr->setTypeDateFormat(DateFormat::DDMMYY);
    if (!gstrSeparadorFecha.isEmpty())
        spr->setTypeDateSeparator(gstrSeparadorFecha.at(0));
}
} // namespace

// Passes on the error number from FilasTalonesRemesa, but still shows the rows gathered before the
// failure. The column numbers are fixed here: 1 holds the picture, 6 the document's id, 9 the
// plain account and 10 the state.
qint32 CTalonesCtrl::LoadSprTalones(fpSpread* ListaTalones, double& IdRemesa, bool blnSinRemesar)
{
    QList<FilaTalonRemesa> filas;
    const qint32 r = FilasTalonesRemesa(filas, IdRemesa, blnSinRemesar);
    // Going down to 0 rows first drops the old contents, so nothing from the last load stays in a
    // reused row.
    ListaTalones->setMaxRows(0);
    ListaTalones->setMaxRows(int(filas.size()));
    // Every amount and due-date cell takes the same settings: set once for
    // the whole column.
    celdaImporteTalon(ListaTalones, 4, -1);
    celdaFechaTalon(ListaTalones, 5, -1);
    int n = 0;
    for (const FilaTalonRemesa& f : filas) {
        ++n;
        ListaTalones->setCol(1);
        ListaTalones->setRow(n);
        // Uses the column and row set just above, while SetText takes its own position.
        ListaTalones->setTypePictPicture(f.imagen);
        ListaTalones->SetText(2, n, f.cliente);
        ListaTalones->SetText(3, n, f.cuenta);
        ListaTalones->SetText(4, n, f.importe);
        ListaTalones->SetText(5, n, f.fechaVto);
        ListaTalones->SetText(6, n, f.idTalon);
        ListaTalones->SetText(7, n, f.numDoc);
        ListaTalones->SetText(8, n, f.codDoc);
        ListaTalones->SetText(9, n, f.cuentaSinFormato);
        ListaTalones->SetText(10, n, f.estado);
    }
    // An empty list has no first row to select.
    if (!filas.isEmpty()) {
        ListaTalones->setRow(1);
        ListaTalones->setSelModeSelected(true);
    }
    return r;
}
