// The remittance and the company of an imported block.

#include "CExportImport.h"

#include "COrdenantesCtrl.h"
#include "COrdenantesDB.h"
#include "CRemesasDB.h"
#include "CUsuariosCtrl.h"
#include "DigitosControl.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"

namespace {
// Checks and saves what an imported block begins with, its remittance and its company, from
// tRemesa and tOrdenante. Both go the same way: a check that logs through anotar, a Coleccion
// built from the members, and a call to the database class. Wrong dates in a remittance are logged
// and replaced by today, while a company that fails its checks is refused. GrabarRemesa leaves the
// id in dblIdRemesaActual, where the saving of documents reads it, so it has to run before them.
// The counters of stored and refused companies also number the messages.
const QString kCrLf = QStringLiteral("\r\n");

// Runs a builder and puts the builder's name as the source of a Failure, keeping its number and
// description, so that whoever catches it can tell which collection broke.
template <typename Fn>
Coleccion construir(const char* fuente, Fn&& fn)
{
    try {
        return fn();
    } catch (const Failure& f) {
        throw Failure(f.number(), QString::fromUtf8(fuente), f.description());
    }
}
} // namespace

void CExportImport::Rellena_tRemesa_Generales(const QString& strRemesa, const QString& strTipoProducto)
{
    tRemesa.Descripcion = strRemesa;
    tRemesa.IdTipo = strTipoProducto;
    tRemesa.Idordenante = gstrIdOrdenante;
    // Both dates start as today; the amount and the two references are left as they were.
    tRemesa.FAlta = Reloj::hoy();
    tRemesa.FEmision = Reloj::hoy();
}

bool CExportImport::TypeRemesaRelleno() const
{
    // One field that differs from the empty state left by VaciaTypeRemesa is enough; an amount of
    // 0.00 counts as no amount.
    const tRemesaEnvio& r = tRemesa;
    return !r.Idordenante.isEmpty() || !r.Descripcion.isEmpty() || r.FAlta.isValid() || r.FEmision.isValid()
           || !r.IdTipo.isEmpty() || !r.Referencia16.isEmpty() || !r.Referencia12.isEmpty() || r.Importe.centimos() != 0;
}

void CExportImport::VaciaTypeRemesa() { tRemesa = tRemesaEnvio(); }

bool CExportImport::TypeordenanteRelleno() const
{
    const tOrdenanteEnvio& o = tOrdenante;
    // Pointers, so that the texts are looked at without being copied, and the first one that is
    // not empty settles the answer.
    for (const QString* t : {&o.strIdOrdenante, &o.strNombre, &o.strPlaza, &o.strNumero, &o.strLocalidad,
                             &o.strNombreRepresentante, &o.strDomicilioRepresentante, &o.IBAN, &o.strEntidad,
                             &o.strOficina, &o.strDC, &o.strNumCuenta, &o.strDescCuenta, &o.strAliasCuenta})
        if (!t->isEmpty())
            return true;
    // With all the texts empty, the imported mark alone still makes the company count as filled.
    return o.intImportada;
}

void CExportImport::VaciaTypeordenante() { tOrdenante = tOrdenanteEnvio(); }

// The answer is false only on a Failure, which is also shown in a box. A wrong date is logged and
// the answer stays true, because ConstruirColRemesa puts today in its place.
bool CExportImport::ComprobarTypeRemesa()
{
    try {
        // Without a description the window's text is taken if there is one, and the dates are not
        // looked at.
        if (tRemesa.Descripcion.trimmed().isEmpty()) {
            if (m_importacion && !m_importacion->txtRemesa().isEmpty())
                tRemesa.Descripcion = m_importacion->txtRemesa();
            return true;
        }
        const QString prefijo = QStringLiteral("Error en la remesa nº ") + QString::number(lngContadorRemesas)
                                + QStringLiteral(" - ");
        if (!tRemesa.FAlta.isValid())
            anotar(prefijo + QStringLiteral("La fecha de Alta es incorrecta.") + kCrLf);
        if (!tRemesa.FEmision.isValid())
            anotar(prefijo + QStringLiteral("La fecha de Proceso es incorrecta.") + kCrLf);
        return true;
    } catch (const Failure& f) {
        MsgBox::Show(QString::number(f.number()) + QLatin1Char(' ') + f.description(), vb::vbCritical);
        return false;
    }
}

Coleccion CExportImport::ConstruirColRemesa()
{
    return construir(" cImportSecuencial.ConstruirColRemesa ", [&] {
        // The text is filtered before the lookup, so that what is searched for is the same text
        // that is stored.
        const QString descripcion = filtrado(tRemesa.Descripcion.trimmed());
        Coleccion c;
        // Looked up among the run company's remittances only.
        c.Add(double(CRemesasDB().lngBuscarDescripcion(descripcion, tRemesa.IdTipo, false)), QStringLiteral("IdRemesa"));
        c.Add(descripcion, QStringLiteral("Descripcion"));
        c.Add(tRemesa.FAlta.isValid() ? tRemesa.FAlta : Reloj::hoy(), QStringLiteral("FAlta"));
        c.Add(tRemesa.FEmision.isValid() ? tRemesa.FEmision : Reloj::hoy(), QStringLiteral("FEmision"));
        c.Add(tRemesa.IdTipo, QStringLiteral("IdTipo"));
        c.Add(gstrIdOrdenante, QStringLiteral("IdOrdenante"));
        // Sent as 0, since GrabarTalon adds the amount of each document once it is saved.
        c.Add(0, QStringLiteral("Importe"));
        c.Add(tRemesa.Referencia12, QStringLiteral("Referencia12"));
        c.Add(tRemesa.Referencia16, QStringLiteral("Referencia16"));
        return c;
    });
}

bool CExportImport::GrabarRemesa()
{
    // Counted before the check because the messages carry this number: with 2 counted so far, this
    // block reports as 3.
    ++lngContadorRemesas;
    if (!ComprobarTypeRemesa())
        return true;
    const Coleccion colRemesa = ConstruirColRemesa();
    CRemesasDB remesas;
    // An id other than 0 means the lookup found the remittance, which is then updated; 0 means
    // that a new one is inserted.
    dblIdRemesaActual = colRemesa.Item(QStringLiteral("IdRemesa")).toDouble() != 0
                            ? remesas.UpdateRemesaImportacion(colRemesa)
                            : remesas.InsertRemesaImportacion(colRemesa);
    // The data are emptied only once there is an id; after a save that gives 0 they stay in
    // tRemesa.
    if (dblIdRemesaActual != 0) {
        // Through qint64 because a double written as text keeps six digits: 1234567 would come out
        // as 1.23457e+06.
        tTalon.IdRemesa = QString::number(qint64(dblIdRemesaActual));
        VaciaTypeRemesa();
    }
    return true;
}

// The tests go from the account to the identifier, and only the first that fails is reported. The
// control digits are worked out only when the four parts of the account are there. A company that
// passes is left with its identifier free of hyphens and in capitals.
bool CExportImport::ComprobarTypeordenante()
{
    bool resultado = false;
    QString mensaje;
    // The refusal is counted before the message is numbered: with 2 companies stored and 1
    // refused, the next refusal reports as 4.
    const auto fallo = [&](const QString& texto) {
        ++lngOrdenanteError;
        mensaje = texto;
        return false;
    };
    try {
        tOrdenante.strIdOrdenante.remove(QLatin1Char('-'));
        const QString entidad = tOrdenante.strEntidad.trimmed();
        const QString oficina = tOrdenante.strOficina.trimmed();
        const QString numero = tOrdenante.strNumCuenta.trimmed();
        const QString dc = tOrdenante.strDC.trimmed();
        const QString id = tOrdenante.strIdOrdenante.trimmed();
        if (entidad.isEmpty() || oficina.isEmpty() || numero.isEmpty() || dc.isEmpty()
            || Globals::strDigitosControl(entidad + oficina, numero) != dc
            || !COrdenantesCtrl().Comprobar_cuenta_zelvarone(tOrdenante.strEntidad, tOrdenante.strNumCuenta,
                                                             strCuentasValidas))
            resultado = fallo(QStringLiteral("Cuenta Incorrecta"));
        else if (id.isEmpty())
            resultado = fallo(QStringLiteral("Falta el Idordenante "));
        else if (!Globals::blnValidarCIF(id) && !Globals::blnValidarNIF(id))
            resultado = fallo(QStringLiteral("La Clave del ordenante debe ser un NIF/CIF"));
        else {
            tOrdenante.strIdOrdenante = tOrdenante.strIdOrdenante.toUpper();
            resultado = true;
            const QString iban = Globals::strDigitosIBAN(tOrdenante.strEntidad + tOrdenante.strOficina + tOrdenante.strDC
                                                         + tOrdenante.strNumCuenta);
            // A wrong IBAN does not refuse the company: the one worked out from the account
            // replaces it and the change is logged, while the result stays true. A blank IBAN
            // stays blank, with no message.
            if (!tOrdenante.IBAN.trimmed().isEmpty() && tOrdenante.IBAN.toUpper() != iban) {
                tOrdenante.IBAN = iban;
                mensaje = QStringLiteral("El código IBAN de la cuenta de la empresa es incorrecto");
            }
        }
    } catch (const Failure&) {
        // A Failure ends the check without a log line and with the result reached so far: false
        // until the identifier has been accepted, true after that.
        return resultado;
    }
    if (!mensaje.isEmpty())
        anotar(QStringLiteral("Error en el ordenante nº ") + QString::number(lngOrdenanteImp + lngOrdenanteError)
               + QStringLiteral(" - ") + mensaje + kCrLf);
    return resultado;
}

// Neither logs nor counts a refusal, and puts the identifier in capitals only when it is valid.
bool CExportImport::ComprobarNIFordenante()
{
    const QString id = tOrdenante.strIdOrdenante.trimmed();
    if (Globals::blnValidarNIF(id) || Globals::blnValidarCIF(id)) {
        tOrdenante.strIdOrdenante = tOrdenante.strIdOrdenante.toUpper();
        return true;
    }
    return false;
}

Coleccion CExportImport::ConstruirColordenante()
{
    return construir(" cImportSecuencial.ContruirColordenante ", [&] {
        const auto limpio = [&](const QString& t) { return filtrado(t.trimmed()); };
        // A place given as two dots goes as a null value; other texts are trimmed and filtered.
        const auto lugar = [&](const QString& t) {
            return t.trimmed() == QLatin1String("..") ? QVariant() : QVariant(limpio(t));
        };
        // The identifier takes the place of the name in tOrdenante itself, not just in the
        // collection.
        tOrdenante.strNombre = tOrdenante.strIdOrdenante;
        Coleccion c;
        c.Add(filtrado(tOrdenante.strIdOrdenante), QStringLiteral("strIdordenante"));
        // Joined in the order entity, office, control digits, number: 1234, 5678, 90 and
        // 1234567890 give 12345678901234567890.
        c.Add(tOrdenante.strEntidad.trimmed() + tOrdenante.strOficina.trimmed() + tOrdenante.strDC.trimmed()
                  + tOrdenante.strNumCuenta.trimmed(),
              QStringLiteral("strIdCuenta"));
        c.Add(limpio(tOrdenante.strNombre), QStringLiteral("strNombre"));
        c.Add(lugar(tOrdenante.strPlaza), QStringLiteral("strPlaza"));
        c.Add(lugar(tOrdenante.strLocalidad), QStringLiteral("strLocalidad"));
        c.Add(limpio(tOrdenante.strAliasCuenta), QStringLiteral("strAliasCuenta"));
        c.Add(limpio(tOrdenante.strNombreRepresentante), QStringLiteral("strRepresentante"));
        c.Add(limpio(tOrdenante.strDomicilioRepresentante), QStringLiteral("strDomicilio"));
        c.Add(tOrdenante.strNumero.trimmed(), QStringLiteral("strNumero"));
        c.Add(tOrdenante.IBAN.trimmed(), QStringLiteral("IBAN"));
        c.Add(QStringLiteral("1"), QStringLiteral("intImportada"));
        c.Add(limpio(tOrdenante.strDescCuenta), QStringLiteral("strDescCuenta"));
        return c;
    });
}

bool CExportImport::Updateordenante()
{
    // The check has to come first: it takes the hyphens out of the identifier, and the comparison
    // with the run's company below ignores capitals but not hyphens.
    if (!ComprobarTypeordenante() || !ComprobarNIFordenante())
        return false;
    // Another company's data change only by a user who may administer.
    if (tOrdenante.strIdOrdenante.trimmed().compare(gstrIdOrdenante, Qt::CaseInsensitive) != 0
        && !CUsuariosCtrl().blnAdministrador(glngIdUsuario)) {
        ++lngOrdenanteError;
        anotar(QStringLiteral("Error en el ordenante nº ") + QString::number(lngOrdenanteImp + lngOrdenanteError)
               + QStringLiteral(" - ") + LoadResString(11454) + kCrLf);
        return false;
    }
    const bool r = COrdenantesDB().UpdateordenanteImport(ConstruirColordenante());
    // Counted after the call, so a Failure thrown by the save leaves the counter as it was.
    ++lngOrdenanteImp;
    return r;
}
