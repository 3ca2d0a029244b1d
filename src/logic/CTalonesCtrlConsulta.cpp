#include "CTalonesCtrl.h"

#include "AuxiliaresDocumento.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "Failure.h"
#include "Importe.h"
#include "Regional.h"
#include "TextoNumerico.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QDate>
#include <QHash>

namespace {

struct DatosRemesa {
    QString id;
    QString tipo;
    QString descripcion;
    QString ultimoEnvio; ///< as the grid shows it
};

struct DatosCuenta {
    QString cuenta;  ///< as the grid shows it
    bool conCliente = false;
    QString cliente; ///< as the grid shows it
};

bool vacio(const QVariant& v)
{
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
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (!d.isValid())
        return v.toString();
    QString formato = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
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

CTalonesCtrl::FilaConsulta filaCabecera(const QString& tipo)
{
    CTalonesCtrl::FilaConsulta f;
    f.clase = CTalonesCtrl::ClaseFila::Cabecera;
    f.fondo = CTalonesCtrl::colorCabecera();
    f.bloqueada = true;
    f.etiquetaNegrita = true;
    f.celdas[CTalonesCtrl::ColTipo - 1] = tipo;
    f.celdas[CTalonesCtrl::ColRemesa - 1] = CTalonesCtrl::EtiquetaTipo(tipo);
    return f;
}

CTalonesCtrl::FilaConsulta filaSuma(CTalonesCtrl::ClaseFila clase, Importe suma)
{
    CTalonesCtrl::FilaConsulta f;
    f.clase = clase;
    const bool total = clase == CTalonesCtrl::ClaseFila::Total;
    f.fondo = total ? CTalonesCtrl::colorTotal() : CTalonesCtrl::colorCabecera();
    f.negrita = true;
    f.celdas[CTalonesCtrl::ColEnviado - 1] = total ? QStringLiteral("Total") : QStringLiteral("Subtotal");
    f.celdas[CTalonesCtrl::ColImporte - 1] = textoImporte(suma);
    return f;
}

} // namespace

int CTalonesCtrl::ImagenEstado(int estado)
{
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

QString CTalonesCtrl::EtiquetaTipo(const QString& codigo)
{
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

namespace {

/// Runs the document search and hands its rows, in order, to `entregar`;
/// `reservar` first learns how many documents there are.
template <class Reservar, class Entregar>
void recorrerConsulta(Reservar&& reservar, Entregar&& entregar)
{
    using Fila = CTalonesCtrl::FilaConsulta;
    using ClaseFila = CTalonesCtrl::ClaseFila;
    // The search brings each document's own columns; the remittance's (its
    // type, description and last send) and the account's (number and
    // holder), which many documents share, are read apart, once each.
    CTalonesDB talones;
    Recordset rs = talones.FiltrarDocumentosFilas();
    if (rs.isNull() || rs.Eof())
        return;

    CRemesasDB remesas;
    QHash<qint64, DatosRemesa> leidas;
    auto remesa = [&](qint64 id) -> const DatosRemesa& {
        auto it = leidas.constFind(id);
        if (it != leidas.constEnd())
            return *it;
        DatosRemesa d;
        d.id = QString::number(id);
        Recordset r = remesas.GetRemesa(double(id));
        if (!r.isNull() && !r.Eof()) {
            d.tipo = r.value(QStringLiteral("IdTipo")).toString();
            d.descripcion = textoOVacio(r.value(QStringLiteral("Descripcion")));
            d.ultimoEnvio = textoFecha(r.value(QStringLiteral("FUltimoEnvio")));
        }
        return *leidas.insert(id, d);
    };
    QHash<qint64, DatosCuenta> cuentas;
    auto cuenta = [&](qint64 id) -> const DatosCuenta& {
        auto it = cuentas.constFind(id);
        if (it != cuentas.constEnd())
            return *it;
        DatosCuenta d;
        Recordset c = talones.GetCuentaTitular(double(id));
        d.cuenta = textoCuenta(c.isNull() || c.Eof() ? QString() : c.value(QStringLiteral("CuentaCli")).toString());
        if (!c.isNull() && !c.Eof() && !c.value(QStringLiteral("CodCliente")).isNull()) {
            d.conCliente = true;
            // The generic customer is stored without a name.
            const QVariant nombre = c.value(QStringLiteral("Cliente"));
            d.cliente = nombre.isNull() ? QStringLiteral("GENERICO") : nombre.toString();
        }
        return *cuentas.insert(id, d);
    };
    // Document codes and due dates repeat from one document to the next:
    // each text is made once and shared by the rows that show it. Both texts
    // depend on the stored text alone, Null reading as "".
    QHash<QString, QString> codigos;
    auto codigo = [&](const QVariant& v) -> QString {
        const QString clave = v.toString();
        auto it = codigos.constFind(clave);
        if (it != codigos.constEnd())
            return *it;
        return *codigos.insert(clave, textoOVacio(v));
    };
    QHash<QString, QString> fechas;
    auto fecha = [&](const QVariant& v) -> QString {
        const QString clave = v.toString();
        auto it = fechas.constFind(clave);
        if (it != fechas.constEnd())
            return *it;
        return *fechas.insert(clave, textoFecha(v));
    };

    // Columns by position: looked up once, not once per document.
    const auto columna = [&rs](const char* alias) {
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.FieldName(i).compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
                return i;
        return -1; // reading it fails as an unknown column does
    };
    const int cCodTalon = columna("CodTalon");
    const int cCodRemesa = columna("CodRemesa");
    const int cIdCuenta = columna("IdCuentaCliente");
    const int cEstado = columna("estado");
    const int cFecha = columna("Fecha");
    const int cImporte = columna("ImporteCentimos");
    const int cNumDoc = columna("NumDoc");
    const int cCodDoc = columna("CodDoc");
    reservar(rs.RecordCount());

    Importe subtotal;
    Importe total;
    bool primera = true;
    QString grupo;
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint64 idTalon = rs.value(cCodTalon).toLongLong();
        const qint64 idRemesa = rs.value(cCodRemesa).toLongLong();
        const DatosRemesa& r = remesa(idRemesa);

        if (primera) {
            entregar(filaCabecera(r.tipo));
            grupo = r.tipo;
            primera = false;
        } else if (r.tipo != grupo) {
            total += subtotal;
            entregar(filaSuma(ClaseFila::Subtotal, subtotal));
            subtotal = Importe();
            entregar(filaCabecera(r.tipo));
            grupo = r.tipo;
        }

        Fila f;
        f.clase = ClaseFila::Documento;
        f.fondo = CTalonesCtrl::colorDocumento();
        f.celdas[CTalonesCtrl::ColIdRemesa - 1] = r.id;
        f.celdas[CTalonesCtrl::ColIdTalon - 1] = QString::number(idTalon);
        f.celdas[CTalonesCtrl::ColRemesa - 1] = r.descripcion;
        f.imagen = CTalonesCtrl::ImagenEstado(rs.value(cEstado).toInt());
        // No account, or no customer, leaves its cell empty.
        if (const QVariant idCuenta = rs.value(cIdCuenta); !idCuenta.isNull()) {
            const DatosCuenta& c = cuenta(idCuenta.toLongLong());
            f.celdas[CTalonesCtrl::ColCuenta - 1] = c.cuenta;
            if (c.conCliente)
                f.celdas[CTalonesCtrl::ColCliente - 1] = c.cliente;
        }
        f.celdas[CTalonesCtrl::ColNumDoc - 1] = textoOVacio(rs.value(cNumDoc));
        f.celdas[CTalonesCtrl::ColCodDoc - 1] = codigo(rs.value(cCodDoc));
        f.celdas[CTalonesCtrl::ColVto - 1] = fecha(rs.value(cFecha));
        f.celdas[CTalonesCtrl::ColEnviado - 1] = r.ultimoEnvio;
        const QVariant importe = rs.value(cImporte);
        if (!importe.isNull()) {
            const Importe i = Importe::deCentimos(importe.toLongLong());
            f.celdas[CTalonesCtrl::ColImporte - 1] = textoImporte(i);
            subtotal += i;
        }
        entregar(std::move(f));
    }
    if (primera)
        return;
    total += subtotal;
    entregar(filaSuma(ClaseFila::Subtotal, subtotal));
    entregar(filaSuma(ClaseFila::Total, total));
}

} // namespace

bool CTalonesCtrl::FiltrarDocumentos(std::vector<FilaConsulta>& filas)
{
    recorrerConsulta(
        // Every document, a header and a subtotal per type, the total.
        [&](qint64 documentos) { filas.reserve(filas.size() + std::size_t(documentos) + 11); },
        [&](FilaConsulta&& f) { filas.push_back(std::move(f)); });
    return false;
}

namespace {
void celdaFecha(fpSpread* spr, int col, int row)
{
    spr->setCol(col);
    spr->setRow(row);
    spr->setCellType(CellType::Date);
    if (gstrFormatoFecha == QLatin1String("dd/mm/yyyy"))
        spr->setTypeDateFormat(DateFormat::DDMMYY);
    else if (gstrFormatoFecha == QLatin1String("mm/dd/yyyy"))
        spr->setTypeDateFormat(DateFormat::MMDDYY);
    if (!gstrSeparadorFecha.isEmpty())
        spr->setTypeDateSeparator(gstrSeparadorFecha.at(0));
}

/// The separators of amount cells, found once for a run of rows: finding
/// the thousands one formats a number.
struct Separadores {
    QChar decimal = TextoNumerico::separadorDecimal().at(0);
    QChar miles = [] {
        const QString m = Tools::strSeparadorMiles();
        return m.isEmpty() ? QChar() : m.at(0);
    }();
};

void celdaImporte(fpSpread* spr, int col, int row, const Separadores& s)
{
    spr->setCol(col);
    spr->setRow(row);
    spr->setCellType(CellType::Float);
    spr->setTypeFloatDecimalPlaces(2);
    spr->setTypeFloatDecimalChar(s.decimal);
    spr->setTypeFloatSepChar(s.miles);
}

/// How many rows the grid takes at a time from the search: few enough for
/// the rows on their way to take little memory.
constexpr std::size_t kTramo = 256;
} // namespace

void CTalonesCtrl::Escribir(fpSpread* sprGrid, const std::vector<FilaConsulta>& filas)
{
    const Separadores separadores;
    int r = sprGrid->MaxRows();
    sprGrid->setMaxRows(r + int(filas.size()));
    for (const FilaConsulta& f : filas) {
        ++r;
        // Colour, emphasis and lock of the whole row, row header included.
        sprGrid->setBlockMode(false);
        sprGrid->setCol(-1);
        sprGrid->setRow(r);
        sprGrid->setBackColor(f.fondo);
        if (f.negrita)
            sprGrid->setFontBold(true);
        if (f.bloqueada)
            sprGrid->setLock(true);
        if (f.etiquetaNegrita) {
            sprGrid->setCol(ColRemesa);
            sprGrid->setFontBold(true);
        }
        if (f.imagen) {
            sprGrid->setCol(ColEstado);
            sprGrid->setTypePictPicture(f.imagen);
        }
        for (int c = ColTipo; c <= NumColumnas; ++c) {
            const QString& t = f.celdas[c - 1];
            if (t.isEmpty())
                continue;
            if (f.clase == ClaseFila::Documento && (c == ColVto || c == ColEnviado))
                celdaFecha(sprGrid, c, r);
            else if (c == ColImporte)
                celdaImporte(sprGrid, c, r, separadores);
            sprGrid->SetText(c, r, t);
        }
    }
}

bool CTalonesCtrl::FiltrarDocumentos(fpSpread* sprGrid)
{
    // The rows go to the grid a few at a time as the search makes them,
    // instead of all of them held twice.
    std::vector<FilaConsulta> filas;
    filas.reserve(kTramo);
    try {
        recorrerConsulta([](qint64) {},
                         [&](FilaConsulta&& f) {
                             filas.push_back(std::move(f));
                             if (filas.size() == kTramo) {
                                 Escribir(sprGrid, filas);
                                 filas.clear();
                             }
                         });
    } catch (const Failure&) {
        // Rows found before a failure stay in the grid, as the search left them.
        Escribir(sprGrid, filas);
        throw;
    }
    Escribir(sprGrid, filas);
    return false;
}

qint32 CTalonesCtrl::DeleteTalones(const QList<double>& ids)
{
    return keepingSource("CTalonesCtrl.DeleteTalon", [&] {
        const AuxiliaresDocumento auxiliares(ids);
        // Each delete nests in this one: a failure leaves every document.
        TransaccionBD t;
        for (double id : ids)
            DeleteTalon(id);
        t.commit();
        auxiliares.Borrar();
        return qint32(0);
    });
}
