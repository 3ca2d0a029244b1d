// The customer-file import of CClientesCtrl.
#include "CClientesCtrl.h"

#include "CClientesDB.h"
#include "CodePage.h"
#include "Failure.h"
#include "FicheroClientes.h"
#include "LineasFichero.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"

#include <QFileInfo>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
constexpr const char* kFuente = "CClientesCtrl.Importacion";

/// Refuses a line that is not Windows-1252 text: in another encoding the
/// fixed positions shift and customers would get wrong names.
void comprobarTexto(const LineasFichero::Lector& lector, const QByteArray& bytes)
{
    // The whole run is refused on the first such line, not just that line: the throw leaves
    // whichever reading is under way.
    if (!LineasFichero::esWindows1252(bytes))
        throw Failure(LineasFichero::kFormatoNoValido, QString::fromUtf8(kFuente),
                      QStringLiteral("El archivo '%1' no es texto Windows-1252 (ANSI): la línea %2 tiene caracteres "
                                     "de otra codificación, como UTF-8. Guárdelo como ANSI y repita la importación.")
                          .arg(lector.ruta())
                          .arg(lector.numero()));
}

} // namespace

// A line passes up to three gates: its own format, the customer save and the account save. Failing
// one ends that line alone and the run goes on, while a thrown failure ends the run before the
// commit.
CClientesCtrl::ResultadoImportacion CClientesCtrl::Importacion(const QString& StrFicheroImp,
                                                               const std::function<void(const QString&)>& anotar,
                                                               const std::function<void(qsizetype, qsizetype)>& progreso)
{
    using namespace FicheroClientes;
    return withSource(kFuente, [&] {
        ResultadoImportacion r;
        // A folder fails this test as well as a missing path. The result goes back with fichero
        // false and every count at zero, before the database is opened.
        if (!QFileInfo(StrFicheroImp).isFile()) {
            anotar(QStringLiteral("El fichero elegido no existe.") + kCRLF
                   + QStringLiteral("No se puede realizar la importación."));
            return r;
        }
        r.fichero = true;
        // A first reading, before anything is stored, refuses a file that is
        // not lines of Windows-1252 text and counts its lines. The file is
        // read line by line both times: it is never held whole.
        QByteArray bytes;
        qsizetype total = 0;
        {
            LineasFichero::Lector lector(StrFicheroImp, kFuente);
            while (lector.siguiente(bytes))
                comprobarTexto(lector, bytes);
            // Once siguiente has returned false, the number of the last line read is the line
            // count. It serves only the progress calls below.
            total = lector.numero();
        }

        CClientesDB db;
        TransaccionBD transaccion;
        LineasFichero::Lector lector(StrFicheroImp, kFuente);
        while (lector.siguiente(bytes)) {
            // Tested again because the file is opened anew and may have changed since the first
            // reading.
            comprobarTexto(lector, bytes);
            const Linea l = leer(CodePage::deWindows1252(bytes), lector.numero());
            if (l.clase != Clase::Completa)
                anotar(incidencia(l.numero, textoClase(l.clase), esAviso(l.clase)));
            // Only a wrong code or name stops the line here. One with any other incidence still
            // has its customer stored.
            if (l.clase != Clase::CodigoIncorrecto && l.clase != Clase::NombreIncorrecto) {
                Coleccion colCliente;
                colCliente.Add(l.codigo, QStringLiteral("CodCliente"));
                colCliente.Add(l.nombre, QStringLiteral("Nombre"));
                for (const char* vacio : {"Referencia", "Telefono", "Movil", "Email"})
                    colCliente.Add(QString(), QString::fromLatin1(vacio));
                const bool guardado = db.UpdateClienteFromFile(colCliente);
                // This counts lines, not distinct customers: the same code stored from two lines
                // adds two.
                if (guardado)
                    ++r.clientes;
                // With no account to store, the customer alone completes the line.
                if (guardado && l.clase == Clase::SinCuenta)
                    ++r.importadas;
                if (guardado && l.clase == Clase::Completa) {
                    // The account is checked before any row holding its text
                    // is touched: a blank or broken text must not take the
                    // generic customer's rows.
                    const Cuenta c = comprobarCuenta(l.cuenta);
                    if (c != Cuenta::Valida) {
                        anotar(incidencia(l.numero, textoCuenta(c), false));
                    } else {
                        // The code is taken back from the collection, not from the line, so the
                        // account follows the code the save left there.
                        const QString codigo = colCliente.text(QStringLiteral("CodCliente"));
                        // This goes before the existence test, so an account that this call has
                        // given to the customer is found and not inserted a second time.
                        db.UpdateCuentaClienteGenerico(l.cuenta, codigo);
                        bool tiene = db.blnExisteCuentaCliente(codigo, l.cuenta);
                        if (!tiene) {
                            Coleccion colCuenta;
                            colCuenta.Add(codigo, QStringLiteral("CodCliente"));
                            colCuenta.Add(l.cuenta, QStringLiteral("Cuenta"));
                            tiene = db.Updatecuenta(colCuenta) > 0;
                        }
                        if (tiene)
                            ++r.importadas;
                    }
                }
            }
            if (progreso)
                progreso(lector.numero(), std::max(total, lector.numero()));
        }
        transaccion.commit();
        r.lineas = lector.numero();

        QString final;
        // Zero customers is tested first, because an empty file has 0 imported of 0 lines and
        // would otherwise be told as a success. With 5 lines, 4 customers stored and 3 lines
        // complete, the last text is filled with 3, 5 and 4.
        if (r.clientes == 0)
            final = QStringLiteral("No se Importó ningún cliente.");
        else if (r.importadas == r.lineas)
            final = QStringLiteral("Importación realizada con éxito.");
        else
            final = LoadResString(11470).arg(r.importadas).arg(r.lineas).arg(r.clientes);
        anotar(kCRLF + final);
        return r;
    });
}
