#include "CTalonesCtrl.h"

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

#include <optional>

namespace {

struct DatosTalon {
    int estado = 0;
    QVariant vto;
    QVariant importe;
    QVariant numDoc;
    QVariant codDoc;
    QString cuenta;
    bool conCliente = false;
    QVariant cliente;
};

struct DatosRemesa {
    QString tipo;
    QString descripcion;
    QVariant ultimoEnvio;
    QHash<qint64, DatosTalon> talones;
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

bool CTalonesCtrl::FiltrarDocumentos(std::vector<FilaConsulta>& filas)
{
    CTalonesDB talones;
    Recordset rs = talones.FiltrarDocumentos();
    if (rs.isNull() || rs.Eof())
        return false;

    CRemesasDB remesas;
    // Documents of one remittance come together and many share it: each
    // remittance and its documents (with account and customer) are read
    // once per fill instead of four reads per document.
    QHash<qint64, DatosRemesa> leidas;
    auto remesa = [&](qint64 id) -> const DatosRemesa& {
        auto it = leidas.constFind(id);
        if (it != leidas.constEnd())
            return *it;
        DatosRemesa d;
        Recordset r = remesas.GetRemesa(double(id));
        if (!r.isNull() && !r.Eof()) {
            d.tipo = r.value(QStringLiteral("IdTipo")).toString();
            d.descripcion = textoOVacio(r.value(QStringLiteral("Descripcion")));
            d.ultimoEnvio = r.value(QStringLiteral("FUltimoEnvio"));
        }
        for (Recordset t = talones.GetTalonesRemesa(double(id)); !t.isNull() && !t.Eof(); t.MoveNext()) {
            DatosTalon dt;
            dt.estado = t.value(QStringLiteral("estado")).toInt();
            dt.vto = t.value(QStringLiteral("Fecha"));
            dt.importe = t.value(QStringLiteral("importe"));
            dt.numDoc = t.value(QStringLiteral("NumDoc"));
            dt.codDoc = t.value(QStringLiteral("CodDoc"));
            dt.cuenta = t.value(QStringLiteral("CuentaCli")).toString();
            dt.conCliente = !t.value(QStringLiteral("CodCliente")).isNull();
            dt.cliente = t.value(QStringLiteral("Cliente"));
            d.talones.insert(t.value(QStringLiteral("CodTalon")).toLongLong(), dt);
        }
        return *leidas.insert(id, d);
    };

    Importe subtotal;
    Importe total;
    bool primera = true;
    QString grupo;
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint64 idTalon = rs.value(QStringLiteral("CodTalon")).toLongLong();
        const qint64 idRemesa = rs.value(QStringLiteral("CodRemesa")).toLongLong();
        const DatosRemesa& r = remesa(idRemesa);
        const auto t = r.talones.constFind(idTalon);
        if (t == r.talones.constEnd())
            continue; // not a document of the run's company

        if (primera) {
            filas.push_back(filaCabecera(r.tipo));
            grupo = r.tipo;
            primera = false;
        } else if (r.tipo != grupo) {
            total += subtotal;
            filas.push_back(filaSuma(ClaseFila::Subtotal, subtotal));
            subtotal = Importe();
            filas.push_back(filaCabecera(r.tipo));
            grupo = r.tipo;
        }

        FilaConsulta f;
        f.clase = ClaseFila::Documento;
        f.fondo = colorDocumento();
        f.celdas[ColIdRemesa - 1] = QString::number(idRemesa);
        f.celdas[ColIdTalon - 1] = QString::number(idTalon);
        f.celdas[ColRemesa - 1] = r.descripcion;
        f.imagen = ImagenEstado(t->estado);
        // The generic customer is stored without a name; no customer at all
        // leaves the cell empty.
        if (t->conCliente)
            f.celdas[ColCliente - 1] = t->cliente.isNull() ? QStringLiteral("GENERICO") : t->cliente.toString();
        if (!rs.value(QStringLiteral("IdCuentaCliente")).isNull())
            f.celdas[ColCuenta - 1] = textoCuenta(t->cuenta);
        f.celdas[ColNumDoc - 1] = textoOVacio(t->numDoc);
        f.celdas[ColCodDoc - 1] = textoOVacio(t->codDoc);
        f.celdas[ColVto - 1] = textoFecha(t->vto);
        f.celdas[ColEnviado - 1] = textoFecha(r.ultimoEnvio);
        if (!t->importe.isNull()) {
            const Importe i = Importe::deEuros(t->importe.toDouble());
            f.celdas[ColImporte - 1] = textoImporte(i);
            subtotal += i;
        }
        filas.push_back(std::move(f));
    }
    if (primera)
        return false;
    total += subtotal;
    filas.push_back(filaSuma(ClaseFila::Subtotal, subtotal));
    filas.push_back(filaSuma(ClaseFila::Total, total));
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

void celdaImporte(fpSpread* spr, int col, int row)
{
    spr->setCol(col);
    spr->setRow(row);
    spr->setCellType(CellType::Float);
    spr->setTypeFloatDecimalPlaces(2);
    spr->setTypeFloatDecimalChar(TextoNumerico::separadorDecimal().at(0));
    const QString miles = Tools::strSeparadorMiles();
    spr->setTypeFloatSepChar(miles.isEmpty() ? QChar() : miles.at(0));
}
} // namespace

void CTalonesCtrl::Escribir(fpSpread* sprGrid, const std::vector<FilaConsulta>& filas)
{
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
                celdaImporte(sprGrid, c, r);
            sprGrid->SetText(c, r, t);
        }
    }
}

bool CTalonesCtrl::FiltrarDocumentos(fpSpread* sprGrid)
{
    std::vector<FilaConsulta> filas;
    std::optional<Failure> fallo;
    try {
        FiltrarDocumentos(filas);
    } catch (const Failure& f) {
        fallo = f;
    }
    // Rows found before a failure stay in the grid, as the search left them.
    Escribir(sprGrid, filas);
    if (fallo)
        throw *fallo;
    return false;
}

qint32 CTalonesCtrl::DeleteTalones(const QList<double>& ids)
{
    return keepingSource("CTalonesCtrl.DeleteTalon", [&] {
        // Each delete nests in this one: a failure leaves every document.
        TransaccionBD t;
        for (double id : ids)
            DeleteTalon(id);
        t.commit();
        return qint32(0);
    });
}
