// The customers and the reference lines of an import.

#include "CExportImport.h"

#include "CClientesDB.h"
#include "CTalonesDB.h"
#include "CamposEnvio.h"
#include "DigitosControl.h"
#include "FicheroClientes.h"
#include "TextoNumerico.h"
#include "ValoresDatos.h"

#include <algorithm>
#include <array>

namespace {
// Line end for the log notes written through anotar in these methods.
const QString kCrLf = QStringLiteral("\r\n");

// An account of twenty digits.
bool veinteDigitos(QStringView cuenta)
{
    // The length is tested first, then each character against '0' to '9' by range: QChar::isDigit
    // would also accept the digits of other scripts.
    return cuenta.size() == 20
           && std::all_of(cuenta.begin(), cuenta.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}
} // namespace

// Says whether the four parts together make an account that can be kept. Only the sum of their
// lengths is measured here, so 4 + 4 + 2 + 10 = 20 goes on to the full check, while 4 + 4 + 2 + 9
// = 19 is refused at once.
bool CExportImport::cuentaAdmitida(const QString& entidad, const QString& oficina, const QString& dc,
                                   const QString& numero)
{
    // The checks of the customer window and the customer file; a blank
    // account keeps the reading it always had.
    const qsizetype largo = entidad.size() + oficina.size() + dc.size() + numero.size();
    // All four parts are empty here, dc among them, so the blank account passes only if
    // strDigitosControl also gives empty text for empty input.
    if (largo == 0)
        return dc == Globals::strDigitosControl(entidad + oficina, numero);
    // Only twenty characters can make a valid account: those are joined in
    // place, no text made.
    if (largo != 20)
        return false;
    std::array<QChar, 20> cuenta;
    // fin moves on by the size of each part, so the order in the list is the order of the account.
    // The test for 20 above is what keeps the copy inside the array.
    auto fin = cuenta.begin();
    for (const QString* parte : {&entidad, &oficina, &dc, &numero})
        fin = std::copy(parte->cbegin(), parte->cend(), fin);
    return FicheroClientes::comprobarCuenta(QStringView(cuenta.data(), cuenta.size())) == FicheroClientes::Cuenta::Valida;
}

// Tells the caller whether there is a customer record to deal with. It is not a pure question: on
// a real import, a record with data but no customer code is reported, counted as erroneous and
// emptied here, and the answer is then false. In a preview the same record gives true and nothing
// is changed.
bool CExportImport::TypeBenefRelleno(bool blnpreview)
{
    const tBenefEnvio& b = tBenef;
    bool alguno = false;
    for (const QString* t : {&b.idCliente, &b.NombreCli, &b.RefCli, &b.Telefono, &b.Movil, &b.Email, &b.IBAN,
                             &b.strEntidad, &b.strOficina, &b.strDC, &b.strNumCuenta})
        alguno = alguno || !t->isEmpty();
    if (!alguno)
        return false;
    if (tBenef.idCliente.isEmpty() && !blnpreview) {
        // Called for the notes it writes, so its result is not used. The false makes them name the
        // document instead of the customer.
        ComprobarTypeBenef(false);
        tTalon.IdCuenta.clear();
        ++lngClientesErroneos;
        VaciaTypeBenef();
        return false;
    }
    return true;
}

// Assigning a fresh value resets all the fields at once, so nothing of one customer can pass to
// the next record.
void CExportImport::VaciaTypeBenef() { tBenef = tBenefEnvio(); }

// Checks tBenef and corrects it in place. Only a blank customer code or a Failure refuses the
// record; a wrong account, IBAN, email or phone just loses that field and the customer goes on.
// When several things are wrong, intError keeps the last code set, while each one has its own
// note.
bool CExportImport::ComprobarTypeBenef(bool blnImportBenef)
{
    // Made only for a record that has something to report.
    const auto prefijo = [&] {
        // The number is that of the record in hand, which is why the counters must not be raised
        // until the check is over: with 3 customers saved and 1 refused, the note says customer 5.
        return blnImportBenef ? QStringLiteral("Error en el Cliente nº ")
                                    + QString::number(lngClientesErroneos + lngClientesImp + 1)
                              : QStringLiteral("Error en el documento nº ") + QString::number(lngTalonesImp + 1);
    };
    const auto linea = [&](const QString& mensaje) { anotar(prefijo() + QStringLiteral(" - ") + mensaje + kCrLf); };
    bool aceptado = true;
    QString ultimo;
    try {
        // 1. Customer code.
        tBenef.idCliente.remove(QLatin1Char('-'));
        // A code that validates as neither CIF nor NIF is not an error: it is kept as written,
        // without its hyphens. Only the valid ones are put in upper case.
        if (Globals::blnValidarCIF(tBenef.idCliente) || Globals::blnValidarNIF(QString(tBenef.idCliente)))
            tBenef.idCliente = tBenef.idCliente.toUpper();
        // Tested after the hyphens are removed, so a code made only of hyphens is refused too.
        if (CamposEnvio::enBlanco(tBenef.idCliente)) {
            ultimo = QStringLiteral(" Clave de Cliente incorrecta ");
            linea(ultimo);
            intError = 12;
            Rellena_strErrores(intError);
            aceptado = false;
        }
        // 2. Account: wrong check digits leave the customer without it.
        if (!cuentaAdmitida(tBenef.strEntidad, tBenef.strOficina, tBenef.strDC, tBenef.strNumCuenta)) {
            ultimo = QStringLiteral("Cuenta de Cliente erronea, no se asociará el documento a ninguna cuenta") + kCrLf;
            linea(ultimo);
            // The parts go together, as half an account would be of no use to the IBAN step below
            // or to the record that is saved. aceptado stays true: the customer is still imported.
            tBenef.strNumCuenta.clear();
            tBenef.strDC.clear();
            tBenef.strEntidad.clear();
            tBenef.strOficina.clear();
            tTalon.IdCuenta.clear();
            intError = 19;
            Rellena_strErrores(intError);
        }
        // 3. IBAN prefix, put right silently.
        if (!CamposEnvio::enBlanco(tBenef.IBAN)) {
            // Must come after the account check, because it works on the parts as that step left
            // them. Without twenty digits calculado stays empty, and the IBAN that was read is
            // then emptied as well.
            const QString cuenta = CamposEnvio::cuenta(tBenef.strEntidad, tBenef.strOficina, tBenef.strDC, tBenef.strNumCuenta);
            QString calculado;
            if (veinteDigitos(cuenta))
                calculado = Globals::strDigitosIBAN(cuenta);
            // Only the comparison is in upper case: an IBAN that matches apart from its letter
            // case stays as it was written.
            if (tBenef.IBAN.toUpper() != calculado)
                tBenef.IBAN = calculado;
        }
        // 4-6.
        if (!CamposEnvio::enBlanco(tBenef.Email) && !Globals::blnValidarEmail(tBenef.Email.trimmed())) {
            ultimo = QStringLiteral(" Email del Cliente incorrecto, no se actualizará este campo ");
            linea(ultimo);
            tBenef.Email.clear();
        }
        // The number is read only to see that the text can be one. The text itself is what gets
        // stored, so leading zeros are not lost.
        if (!CamposEnvio::enBlanco(tBenef.Telefono) && !TextoNumerico::valorRegional(tBenef.Telefono).has_value()) {
            ultimo = QStringLiteral(" Telefono del Cliente incorrecto, no se actualizará este campo ");
            linea(ultimo);
            tBenef.Telefono.clear();
        }
        if (!CamposEnvio::enBlanco(tBenef.Movil) && !TextoNumerico::valorRegional(tBenef.Movil).has_value()) {
            ultimo = QStringLiteral(" Movil del Cliente incorrecto, no se actualizará este campo ");
            linea(ultimo);
            tBenef.Movil.clear();
        }
        return aceptado;
    } catch (const Failure&) {
        linea(ultimo);
        return false;
    }
}

// Builds the customer record by key for the path without prepared statements. GrabarCliente fills
// a ClienteImportado with the same fields on the other path, so a change in one has to be made in
// both.
Coleccion CExportImport::ConstruirColCliente()
{
    try {
        Coleccion c;
        c.Add(filtrado(tBenef.idCliente), QStringLiteral("CodCliente"));
        c.Add(filtrado(tBenef.NombreCli), QStringLiteral("Nombre"));
        c.Add(filtrado(tBenef.RefCli), QStringLiteral("Referencia"));
        c.Add(tBenef.Telefono, QStringLiteral("Telefono"));
        c.Add(tBenef.Movil, QStringLiteral("Movil"));
        c.Add(tBenef.strEntidad + tBenef.strOficina + tBenef.strDC + tBenef.strNumCuenta, QStringLiteral("Cuenta"));
        c.Add(tBenef.IBAN.trimmed(), QStringLiteral("IBAN"));
        c.Add(filtrado(tBenef.Email), QStringLiteral("Email"));
        return c;
    } catch (const Failure& f) {
        // Number and description are kept; only the source changes, to name this step.
        throw Failure(f.number(), QStringLiteral(" cImportSecuencial.ConstruirColCliente "), f.description());
    }
}

// Checks and saves the customer in tBenef. The return value is 0 in every case: the outcome is in
// tTalon.IdCuenta, which holds the account's id or is empty, and in the counters, of which just
// one goes up per call unless a Failure leaves the method. After a successful save tBenef keeps
// its data.
qint32 CExportImport::GrabarCliente(bool blnImportBenef)
{
    if (!ComprobarTypeBenef(blnImportBenef)) {
        ++lngClientesErroneos;
        tTalon.IdCuenta.clear();
        VaciaTypeBenef();
        return 0;
    }
    // Asked before the run: no question while its write lock is held; an
    // account nobody was asked about stays with its holder. Another
    // workstation may have given it to someone else since: the answer was
    // about the holder named in the question, and about nobody else.
    QString otroTitular;
    QString titularPreguntado;
    const auto respuesta = [&](const QString& codigo, const QString& c,
                               const QString& titular) -> std::optional<bool> {
        // The line feed keeps code and account apart in the key: without it, code 12 with account
        // 3 and code 1 with account 23 would look the same.
        const auto it = m_asociarCuentas.constFind(codigo + QLatin1Char('\n') + c);
        if (it == m_asociarCuentas.cend())
            return false;
        if (it->titular.compare(titular, Qt::CaseInsensitive) != 0) {
            // The answer was given for another holder, so it counts neither as yes nor as no. Both
            // names are kept for the note written after the save: if the question named A and the
            // account is now B's, otroTitular is B and titularPreguntado is A.
            otroTitular = titular;
            titularPreguntado = it->titular;
            return std::nullopt;
        }
        return it->asociar;
    };
    double cuenta = 0;
    // Both objects are needed for the direct path; if either is missing the record goes through a
    // Coleccion, and the pointers handed over may then be null.
    if (m_sentencias && m_busquedas) {
        CClientesDB::ClienteImportado cliente;
        try {
            // As ConstruirColCliente builds the record.
            cliente.codigo = filtrado(tBenef.idCliente);
            cliente.nombre = filtrado(tBenef.NombreCli);
            cliente.referencia = filtrado(tBenef.RefCli);
            cliente.telefono = tBenef.Telefono;
            cliente.movil = tBenef.Movil;
            cliente.cuenta = CamposEnvio::cuenta(tBenef.strEntidad, tBenef.strOficina, tBenef.strDC, tBenef.strNumCuenta);
            cliente.iban = tBenef.IBAN.trimmed();
            cliente.email = filtrado(tBenef.Email);
        } catch (const Failure& f) {
            // Same source name as the Coleccion path gives, so a Failure looks alike whichever way
            // the record was built.
            throw Failure(f.number(), QStringLiteral(" cImportSecuencial.ConstruirColCliente "), f.description());
        }
        cuenta = CClientesDB().UpdateClienteImport(cliente, respuesta, m_busquedas.get(), m_sentencias.get());
    } else {
        Coleccion colCliente = ConstruirColCliente();
        cuenta = CClientesDB().UpdateClienteImport(colCliente, respuesta, m_busquedas.get(), m_sentencias.get());
    }
    if (!otroTitular.isEmpty()) {
        // An empty titularPreguntado means that the account had no holder when the answers were
        // gathered, hence the two wordings.
        m_motivoSinCuenta =
            titularPreguntado.isEmpty()
                ? QStringLiteral("La cuenta leída no era de ningún cliente al comenzar la importación y ahora está "
                                 "asociada al cliente '")
                      + otroTitular + QStringLiteral("': no se asociará el documento a ninguna cuenta")
                : QStringLiteral("La cuenta leída está asociada ahora al cliente '") + otroTitular
                      + QStringLiteral("', no al cliente '") + titularPreguntado
                      + QStringLiteral("' por el que se preguntó: no se asociará el documento a ninguna cuenta");
        // Written before the counters below go up, so the number matches the one
        // ComprobarTypeBenef would give for this record.
        anotar((blnImportBenef ? QStringLiteral("Error en el Cliente nº ")
                                     + QString::number(lngClientesErroneos + lngClientesImp + 1)
                               : QStringLiteral("Error en el documento nº ") + QString::number(lngTalonesImp + 1))
               + QStringLiteral(" - ") + m_motivoSinCuenta + kCrLf);
    }
    if (cuenta != 0) {
        // The id comes as a double and is turned into an integer first: QString::number on a
        // double keeps six significant digits, and 1234567 would become 1.23457e+06.
        tTalon.IdCuenta = QString::number(qint64(cuenta));
        ++lngClientesImp;
    } else {
        ++lngClientesErroneos;
        tTalon.IdCuenta.clear();
        VaciaTypeBenef();
    }
    return 0;
}

// One field with content is enough. An amount of zero does not count by itself, but a zero with a
// sign or a concept does.
bool CExportImport::TypeMultireferRelleno(bool blnpreview) const
{
    Q_UNUSED(blnpreview)
    return !tMultirefer.NumFact.isEmpty() || !tMultirefer.Concepto.isEmpty() || !tMultirefer.Signo.isEmpty()
           || tMultirefer.Importe.centimos() != 0;
}

void CExportImport::VaciaTypeMultirefer() { tMultirefer = tMultireferEnvio(); }

// Only a blank invoice number refuses the line. A sign that is not valid is noted and the line
// goes on, with neither Signo nor Importe changed here.
bool CExportImport::ComprobarTypeMultirefer()
{
    // The line's place among its document's records 30 names it.
    // Made only for a line that has something to report.
    const auto prefijo = [this] {
        // No + 1 for the document, unlike the customer's notes: its lines are saved under
        // dblIdTalonGrabado, once it has been recorded and counted. qMax turns a place of 0 into
        // 1.
        return QStringLiteral("Error en la referencia nº ") + QString::number(qMax(1, m_referenciaTalon))
               + QStringLiteral(" del Talon nº ") + QString::number(lngTalonesImp) + QStringLiteral(" - ");
    };
    bool aceptada = true;
    if (CamposEnvio::enBlanco(tMultirefer.NumFact)) {
        anotar(prefijo() + QStringLiteral("El Numero de factura de la referencia es incorrecto") + kCrLf);
        intError = 16;
        Rellena_strErrores(intError);
        aceptada = false;
    }
    const QString signo = tMultirefer.Signo;
    if (signo != QLatin1String("+") && signo != QLatin1String("-") && !CamposEnvio::enBlanco(signo)) {
        anotar(prefijo() + QStringLiteral("El signo del importe no es valido, se tomará el importe como positivo") + kCrLf);
        intError = 29;
        Rellena_strErrores(intError);
    }
    return aceptada;
}

Coleccion CExportImport::ConstruirColMultiRefer()
{
    try {
        Coleccion c;
        c.Add(tMultirefer.IdTalon, QStringLiteral("CodTalon"));
        c.Add(filtrado(tMultirefer.NumFact), QStringLiteral("NumFact"));
        c.Add(filtrado(tMultirefer.Concepto), QStringLiteral("Concepto"));
        c.Add(tMultirefer.Importe.formato(QStringLiteral("0.00")), QStringLiteral("importe"));
        return c;
    } catch (const Failure& f) {
        throw Failure(f.number(), QStringLiteral(" cImportSecuencial.ConstruirColMultiRefer "), f.description());
    }
}

// Saves one reference line under the document last recorded. It returns 0 whether the line is
// saved or refused, and empties tMultirefer in both cases so that the next record starts clean.
qint32 CExportImport::GrabarMultiRefer()
{
    if (!ComprobarTypeMultirefer()) {
        VaciaTypeMultirefer();
        return 0;
    }
    const bool retenido = m_sentencias && m_busquedas;
    Coleccion colRef;
    QString numFact;
    QString concepto;
    if (retenido) {
        // The texts are prepared before anything is deleted, so a Failure here leaves the
        // document's existing lines untouched.
        try {
            numFact = ValoresDatos::texto(filtrado(tMultirefer.NumFact));
            concepto = ValoresDatos::texto(filtrado(tMultirefer.Concepto));
        } catch (const Failure& f) {
            throw Failure(f.number(), QStringLiteral(" cImportSecuencial.ConstruirColMultiRefer "), f.description());
        }
    } else {
        colRef = ConstruirColMultiRefer();
    }
    CTalonesDB talones;
    // Referencia12 also serves as the mark that the first line is still in place. With three
    // records 30, the first deletes it and clears the mark, so the second and third add to what
    // the first saved instead of deleting it.
    if (!CamposEnvio::enBlanco(tTalon.Referencia12)) {
        // The records 30 replace the line made from the record 20's reference.
        talones.DeleteMultireferenciasTalon(dblIdTalonGrabado);
        // The lookups must hear of the deletion, or they would go on counting lines that are gone.
        // They are tested alone because they can exist without the prepared statements.
        if (m_busquedas)
            m_busquedas->referenciasBorradas(dblIdTalonGrabado);
        tTalon.Referencia12.clear();
    }
    // Both pointers are dereferenced here, which retenido allows. The amount goes as whole cents,
    // 12.50 as 1250, where the Coleccion carries it as text.
    if (retenido)
        talones.InsertReferenciaImport(dblIdTalonGrabado, numFact, concepto, tMultirefer.Importe.centimos(), *m_busquedas,
                                       *m_sentencias);
    else
        talones.UpdateReferenciasTalonImport(dblIdTalonGrabado, colRef, m_busquedas.get());
    VaciaTypeMultirefer();
    return 0;
}

bool CExportImport::Buscar_Cliente(const QString& strIdBenef) const
{
    // The list only grows during a run, or starts again: indexed as it grows,
    // not searched from its start for every document.
    if (arrClientes.size() < m_clientesIndexados) {
        // A list shorter than what was indexed has started again: with 5 indexed and 2 now
        // present, the set is emptied and both are read anew.
        m_clientesVistos.clear();
        m_clientesIndexados = 0;
    }
    // Only the entries added since the last call are read: with 5 indexed and 7 in the list, just
    // positions 5 and 6 are inserted.
    for (; m_clientesIndexados < arrClientes.size(); ++m_clientesIndexados)
        m_clientesVistos.insert(arrClientes.at(m_clientesIndexados));
    return m_clientesVistos.contains(strIdBenef);
}

bool CExportImport::Buscar_ordenante(const QString& strIdOrdenante) const
{
    // Searches the list itself on each call, with no index to keep in step; the match is exact,
    // letter case included.
    return arrOrdenantes.contains(strIdOrdenante);
}
