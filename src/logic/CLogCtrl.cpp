/*
 * Reads the import log for its viewer and turns each stored row into display text. The combo
 * loaders list days and then the runs of a day, and the chosen pair is what lineas, LoadLineasImp
 * and DeleteLog take as their key. lineas does the formatting and LoadLineasImp only copies its
 * rows into the grid. No state is kept between calls, because each database call goes through a
 * fresh CLogDb.
 */
#include "CLogCtrl.h"

#include "CLogDb.h"
#include "Failure.h"
#include "FormatoPantalla.h"
#include "TextoFecha.h"
#include "ValoresDatos.h"
#include "fpSpread.h"

#include <QComboBox>

namespace {

QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString CLogCtrl::cuentaGuiones(const QString& cuenta)
{
    // The cuts suit only 20 characters, so other lengths pass through unchanged.
    // 00112233445566778899 becomes 0011-2233-44-5566778899.
    if (cuenta.size() != 20)
        return cuenta;
    return cuenta.left(4) + QLatin1Char('-') + cuenta.mid(4, 4) + QLatin1Char('-') + cuenta.mid(8, 2)
           + QLatin1Char('-') + cuenta.mid(10);
}

qint16 CLogCtrl::LoadComboFechaImp(QComboBox* ComboFechas)
{
    return withSource("CLogCtrl.LoadComboFechaImp", [&]() -> qint16 {
        Recordset rs = CLogDb().GetDistintImportacionesFecha();
        ComboFechas->clear();
        // The runs listed in cboOrden belong to the day chosen before, so they go when the days
        // are reloaded. A window without that combo is accepted.
        if (QWidget* ventana = ComboFechas->window())
            if (auto* orden = ventana->findChild<QComboBox*>(QStringLiteral("cboOrden")))
                orden->clear();
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext())
            ComboFechas->addItem(TextoFecha::corta(rs.value(QStringLiteral("strFechaImportacion"))));
        // Qt selects the first item added to an empty combo, so the selection is removed once the
        // list is filled.
        ComboFechas->setCurrentIndex(-1);
        return 0;
    });
}

qint16 CLogCtrl::LoadComboOrdenImp(QComboBox* ComboOrden, const QString& strFecha)
{
    return withSource("CLogCtrl.LoadComboOrdenImp", [&]() -> qint16 {
        Recordset rs = CLogDb().GetDistintImportacionesOrden(strFecha);
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext())
            ComboOrden->addItem(QString::number(rs.value(QStringLiteral("intOrden")).toLongLong()));
        return 0;
    });
}

std::vector<CLogCtrl::Linea> CLogCtrl::lineas(const QString& strFecha, qint32 intOrden)
{
    return withSource("CLogCtrl.LoadLineasImp", [&] {
        std::vector<Linea> out;
        Recordset rs = CLogDb().GetLog(strFecha, intOrden);
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
            const QVariant cuenta = rs.value(QStringLiteral("strCuenta"));
            // A Null amount is formatted as zero, while the Null texts of the row become empty
            // cells.
            const QVariant importe = rs.value(QStringLiteral("dblImporte"));
            out.push_back({texto(rs.value(QStringLiteral("strDescRemesa"))),
                           texto(rs.value(QStringLiteral("strIdcliente"))),
                           cuenta.isNull() ? QString() : cuentaGuiones(cuenta.toString()),
                           TextoFecha::corta(rs.value(QStringLiteral("strFechaVto"))),
                           FormatoPantalla::importeEuros(importe.isNull() ? 0.0 : importe.toDouble()),
                           texto(rs.value(QStringLiteral("strDescLog")))});
        }
        return out;
    });
}

qint16 CLogCtrl::LoadLineasImp(fpSpread* SprLog, const QString& strFecha, qint32 intOrden)
{
    const std::vector<Linea> filas = lineas(strFecha, intOrden);
    SprLog->setReDraw(false);
    // Going through zero rows drops the previous run's text before the grid gets its new size.
    SprLog->setMaxRows(0);
    SprLog->setMaxRows(int(filas.size()));
    int r = 0;
    for (const Linea& l : filas) {
        ++r;
        // Linea counts from 0 and the grid from 1, so element 0 lands in column 1 and element 5 in
        // column 6.
        for (int c = 0; c < 6; ++c)
            SprLog->SetText(c + 1, r, l[std::size_t(c)]);
    }
    SprLog->setReDraw(true);
    return 0;
}

bool CLogCtrl::DeleteLog(const QString& strFecha, qint32 lngOrden)
{
    return withSource("CLogCtrl.DeleteLog", [&] { return CLogDb().DeleteLog(strFecha, lngOrden); });
}
