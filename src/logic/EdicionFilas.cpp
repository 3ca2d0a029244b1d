/*
 * Turns branch labels and node keys into remittance types and carries out the grids' commands and
 * in-place edits through the Ctrl and DB classes. The label methods compare with global label
 * texts, which must be set beforehand. The three row commands take the ids in order and catch a
 * Failure, handing it back beside the count of finished rows; nothing here undoes the rows done
 * before it. GuardarImporte catches failures too, while ImporteGuardado and GuardarDescripcion let
 * them reach the caller.
 */
#include "EdicionFilas.h"

#include "CRemesasCtrl.h"
#include "CRemesasDB.h"
#include "CTalonesCtrl.h"
#include "CTalonesDB.h"
#include "FicherosWeb.h"
#include "FiltrosTeclado.h"
#include "Importe.h"
#include "Recordset.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"

#include <QVariant>

// Tree labels. -------------------------------------------------------------------

int EdicionFilas::OpcionTipoRemesa(const QString& textoNodo)
{
    // The position in this array is the result, so the order must stay: gstrOtrasEntMenor is third
    // and gives 2.
    const QString* etiquetas[] = {&gstrZelvMenor, &gstrZelvMayor, &gstrOtrasEntMenor, &gstrOtrasEntMayor};
    for (int i = 0; i < 4; ++i)
        if (textoNodo == *etiquetas[i])
            return i;
    return -1;
}

QString EdicionFilas::TipoDeTextoNodo(const QString& textoNodo)
{
    if (textoNodo == gstrZelvMayor)
        return QStringLiteral("ZVN");
    if (textoNodo == gstrZelvMenor)
        return QStringLiteral("ZVT");
    if (textoNodo == gstrOtrasEntMayor)
        return QStringLiteral("OEN");
    if (textoNodo == gstrOtrasEntMenor)
        return QStringLiteral("OET");
    return QString();
}

QString EdicionFilas::EtiquetaDeClave(const QString& clave)
{
    // The search starts at 1 to step over the leading backslash. For "\A\B" it finds 2 and mid(1,
    // 1) gives "A"; without a second backslash, as in "\A", the rest of the key is taken.
    const int fin = clave.indexOf(QLatin1Char('\\'), 1);
    return fin < 0 ? clave.mid(1) : clave.mid(1, fin - 1);
}

bool EdicionFilas::blnImporteValidoTipoRemesa(double importe, const QString& etiqueta)
{
    // Widened to 64 bits before the multiplication, so that a large threshold does not overflow. A
    // threshold of 3000 becomes 300000 cents: 3000.00 still fits a Menor branch, 3000.01 only a
    // Mayor one.
    const qint64 umbral = qint64(glngImporteTruncable) * 100;
    const qint64 centimos = ::Importe::deEuros(importe).centimos();
    if (etiqueta == gstrOtrasEntMenor || etiqueta == gstrZelvMenor)
        return centimos <= umbral;
    if (etiqueta == gstrOtrasEntMayor || etiqueta == gstrZelvMayor)
        return centimos > umbral;
    return etiqueta == gstrAltaDocumentos;
}

// Commands on selected rows. ----------------------------------------------------------

EdicionFilas::Resultado EdicionFilas::EliminarTalones(const QList<double>& ids, const QString& carpetaImagenes)
{
    Resultado r;
    try {
        CTalonesCtrl ctrl;
        for (double id : ids) {
            // The delete answers 0 whether or not the row went.
            ctrl.DeleteTalon(id);
            // Reading the row back is what shows that it went. If it is still there, the throw
            // ends the run before its image is removed or the row counted.
            Recordset queda = CTalonesDB().GetTalon(id);
            if (!queda.isNull() && !queda.Eof())
                throw Failure(ErrNum::InvalidCall, QStringLiteral("CTalonesCtrl.DeleteTalon"), LoadResString(11391));
            Globals::BorrarImagenTalon(carpetaImagenes, id);
            ++r.hechos;
        }
    } catch (const Failure& f) {
        r.fallo = f;
    }
    return r;
}

EdicionFilas::Resultado EdicionFilas::EliminarRemesas(const QList<double>& ids, const QString& carpetaImagenes)
{
    Resultado r;
    try {
        CRemesasCtrl ctrl;
        for (double id : ids) {
            // The documents' ids are gone with the remittance: take them first.
            QList<double> talones;
            for (Recordset rs = CTalonesDB().GetTalonesRemesa(id); !rs.isNull() && !rs.Eof(); rs.MoveNext())
                talones << rs.value(QStringLiteral("CodTalon")).toDouble();
            // The image files go only after this call returns without a Failure, so a delete that
            // throws leaves them in place.
            ctrl.DeleteRemesa(id, false);
            for (double talon : talones)
                Globals::BorrarImagenTalon(carpetaImagenes, talon);
            ++r.hechos;
        }
    } catch (const Failure& f) {
        r.fallo = f;
    }
    return r;
}

EdicionFilas::Resultado EdicionFilas::CambiarEstado(const QList<double>& ids, int estado)
{
    Resultado r;
    try {
        CTalonesDB db;
        for (double id : ids) {
            // A document with incidences keeps its state.
            Recordset rs = db.GetTalon(id);
            // A document that is not found gets state 0, which the test below leaves unwritten.
            // Skipped rows still add to hechos, so it counts rows passed, not states changed.
            const int actual = rs.isNull() || rs.Eof() ? 0 : rs.value(QStringLiteral("Estado")).toInt();
            // The data class raises the failure with its description, which
            // the user is shown.
            if (actual == 1 || actual == 2 || actual == 4)
                db.UpdateEstadoTalon(qint16(estado), id);
            ++r.hechos;
        }
    } catch (const Failure& f) {
        r.fallo = f;
    }
    return r;
}

// In-place edits. -------------------------------------------------------------------

EdicionFilas::ResultadoImporte EdicionFilas::GuardarImporte(double importe, double idTalon, const QString& etiqueta)
{
    ResultadoImporte r;
    try {
        // Inside this class Importe means the nested enum, so the amount type needs the leading
        // "::". The test is on cents, the unit the branch check uses as well.
        if (::Importe::deEuros(importe).centimos() == 0) {
            r.estado = Importe::Cero;
            return r;
        }
        Recordset rs = CTalonesDB().GetTalon(idTalon);
        // Any result but 0 from GetRemesaHist counts as sent. When the document is not found this
        // test is passed over, and the branch check and the write decide the outcome.
        if (!rs.isNull() && !rs.Eof() && CRemesasDB().GetRemesaHist(rs.value(QStringLiteral("CodRemesa")).toDouble()) != 0) {
            r.estado = Importe::RemesaEnviada;
            return r;
        }
        if (!blnImporteValidoTipoRemesa(importe, etiqueta)) {
            r.estado = Importe::FueraDeTipo;
            return r;
        }
        r.estado = CTalonesCtrl().SaveImporteTalones(importe, idTalon) ? Importe::Guardado : Importe::NoGuardado;
    } catch (const Failure& f) {
        r.estado = Importe::Fallo;
        r.fallo = f;
    }
    return r;
}

double EdicionFilas::ImporteGuardado(double idTalon)
{
    return CTalonesCtrl().GetImporteTalones(QVariant(idTalon));
}

QString EdicionFilas::DescripcionDeCelda(const QString& texto)
{
    QString t = texto;
    return t.replace(QLatin1Char('|'), QLatin1Char('/')).trimmed();
}

EdicionFilas::Descripcion EdicionFilas::GuardarDescripcion(const QString& descripcion, double idRemesa,
                                                           const QString& tipo)
{
    CRemesasCtrl ctrl;
    // The search gives the id of a remittance that has this text, 0 for none, and only 0 leads to
    // a write. A blank text is EnBlanco only when no remittance has it; if idRemesa already has
    // it, the answer is SinCambio.
    const double id = ctrl.lngBuscarDescripcion(descripcion, tipo);
    if (id == 0 && descripcion.isEmpty())
        return Descripcion::EnBlanco;
    if (id == 0) {
        ctrl.SaveDescRemesa(descripcion, idRemesa);
        return Descripcion::Guardada;
    }
    return id == idRemesa ? Descripcion::SinCambio : Descripcion::Duplicada;
}

void EdicionFilas::FiltrarTeclaImporte(int& key, QString& texto)
{
    constexpr int kMenos = '-';
    // These four codes leave before the length limit and KeyPressDecimal, so neither can cancel
    // them.
    if (key == 33 || key == 34 || key == 38 || key == 40)
        return;
    // A text of 15 characters or more takes no further character, not even a sign; 13 and 8 are
    // exempt. With 14 characters one more still passes.
    if (key != 13 && key != 8 && texto.size() > 14)
        key = 0;
    if (key == 0)
        return;
    if (key != kMenos) {
        Globals::KeyPressDecimal(key, texto);
        return;
    }
    // The sign goes in front, wherever the caret is, and only once.
    if (!texto.contains(QLatin1Char('-')))
        texto.prepend(QLatin1Char('-'));
    // The sign is already in the text, so the key is cancelled to keep it from being entered
    // again. "12" becomes "-12", and a second "-" changes nothing.
    key = 0;
}
