// The customer-file import of CClientesCtrl.
#include "CClientesCtrl.h"

#include "CClientesDB.h"
#include "FicheroClientes.h"
#include "LineasFichero.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"

#include <QFileInfo>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

} // namespace

CClientesCtrl::ResultadoImportacion CClientesCtrl::Importacion(const QString& StrFicheroImp,
                                                               const std::function<void(const QString&)>& anotar,
                                                               const std::function<void(qsizetype, qsizetype)>& progreso)
{
    using namespace FicheroClientes;
    return withSource("CClientesCtrl.Importacion", [&] {
        ResultadoImportacion r;
        if (!QFileInfo(StrFicheroImp).isFile()) {
            anotar(QStringLiteral("El fichero elegido no existe.") + kCRLF
                   + QStringLiteral("No se puede realizar la importación."));
            return r;
        }
        r.fichero = true;
        // The whole file is read before anything is stored, so a file that
        // cannot be read changes nothing.
        const QStringList lineas = LineasFichero::partir(LineasFichero::leer(StrFicheroImp, "CClientesCtrl.Importacion"));
        r.lineas = lineas.size();

        CClientesDB db;
        TransaccionBD transaccion;
        for (qsizetype i = 0; i < lineas.size(); ++i) {
            const Linea l = leer(lineas.at(i), i + 1);
            if (l.clase != Clase::Completa)
                anotar(incidencia(l.numero, textoClase(l.clase), esAviso(l.clase)));
            if (l.clase != Clase::CodigoIncorrecto && l.clase != Clase::NombreIncorrecto) {
                Coleccion colCliente;
                colCliente.Add(l.codigo, QStringLiteral("CodCliente"));
                colCliente.Add(l.nombre, QStringLiteral("Nombre"));
                for (const char* vacio : {"Referencia", "Telefono", "Movil", "Email"})
                    colCliente.Add(QString(), QString::fromLatin1(vacio));
                const bool guardado = db.UpdateClienteFromFile(colCliente);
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
                        const QString codigo = colCliente.text(QStringLiteral("CodCliente"));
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
                progreso(i + 1, r.lineas);
        }
        transaccion.commit();

        QString final;
        if (r.importadas == 0)
            final = QStringLiteral("No se Importó ningún cliente.");
        else if (r.importadas == r.lineas)
            final = QStringLiteral("Importación realizada con éxito.");
        else
            final = LoadResString(11470).arg(r.importadas).arg(r.lineas);
        anotar(kCRLF + final);
        return r;
    });
}
