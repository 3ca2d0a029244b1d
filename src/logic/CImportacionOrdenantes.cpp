#include "CImportacionOrdenantes.h"

#include "COrdenantesCtrl.h"
#include "COrdenantesDB.h"
#include "CUsuariosDB.h"
#include "Coleccion.h"
#include "Configuracion.h"
#include "Crc32.h"
#include "Failure.h"
#include "FicheroEmpresa.h"
#include "LineasFichero.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"

#include <QFileInfo>
#include <QList>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString titulo()
{
    return LoadResString(10771);
}

/// Stores one record; true when it reached its account.
bool guardar(const FicheroEmpresa::Registro& r)
{
    CUsuariosDB usuarios;
    Coleccion usuario;
    usuario.Add(r.codUsuario, QStringLiteral("strCodUsuario"));
    usuario.Add(r.nombreUsuario, QStringLiteral("strNombre"));
    if (!usuarios.UpdateUsuario(usuario))
        return false;
    const qint32 id = usuarios.getIdUsuario(r.codUsuario);
    if (id == 0)
        return false;

    COrdenantesDB ordenantes;
    Coleccion empresa;
    empresa.Add(r.cif, QStringLiteral("strIdordenante"));
    empresa.Add(r.nombreEmpresa, QStringLiteral("strNombre"));
    if (!ordenantes.Updateordenante(empresa))
        return false;

    Coleccion cuenta = empresa;
    cuenta.Add(r.cuenta, QStringLiteral("strIdCuenta"));
    cuenta.Add(QString(), QStringLiteral("IBAN"));
    cuenta.Add(r.descripcion, QStringLiteral("strDescCuenta"));
    cuenta.Add(r.alias, QStringLiteral("strAliasCuenta"));
    const QString strUsuario = QString::number(id);
    // The file carries no IBAN: an account that exists keeps the one stored.
    if (ordenantes.Existe_Cuenta_ordenante(r.cuenta, r.cif) != 0)
        ordenantes.blnmodif_DescyAlias_Cuenta(cuenta, strUsuario);
    else
        ordenantes.blninsertarCuenta(cuenta, strUsuario);

    if (!usuarios.blnEmpresaAsociadaAUsuario(r.cif, id)) {
        Coleccion colAsoc;
        colAsoc.Add(r.cif, QStringLiteral("Idordenante"));
        colAsoc.Add(id, QStringLiteral("IdUsuario"));
        usuarios.AsociarUsuario_Empresa(colAsoc);
    }
    return true;
}

} // namespace

void CImportacionOrdenantes::Importacion(const QString& StrFicheroImp)
{
    withSource("CImportacionOrdenantes.Importacion", [&] {
        if (!QFileInfo(StrFicheroImp).isFile()) {
            MsgBox::Show(LoadResString(10850) + kCRLF + LoadResString(10851), vb::vbExclamation, titulo());
            return;
        }
        const QString prefijos = COrdenantesCtrl().Rellenar_strcuentas();
        if (prefijos.isEmpty()) {
            MsgBox::Show(LoadResString(10851), vb::vbInformation, titulo());
            return;
        }
        // One reading serves the records and the CRC, so the CRC kept is
        // that of exactly what was imported.
        const QByteArray contenido = LineasFichero::leer(StrFicheroImp, "CImportacionOrdenantes.Importacion");
        const QStringList lineas = LineasFichero::partir(contenido);

        // Every record is read and checked first: the user acknowledges the
        // faulty ones before the write transaction starts.
        QList<FicheroEmpresa::Registro> validos;
        for (qsizetype i = 0; i < lineas.size(); ++i) {
            FicheroEmpresa::Registro r = FicheroEmpresa::leer(lineas.at(i), i + 1, prefijos);
            if (r.estado == FicheroEmpresa::Estado::FaltanDatos)
                MsgBox::Show(FicheroEmpresa::textoFaltanDatos(r.numero), vb::vbInformation, titulo());
            else if (r.estado == FicheroEmpresa::Estado::Valido)
                validos << std::move(r);
        }

        bool importado = false;
        {
            TransaccionBD transaccion;
            for (const FicheroEmpresa::Registro& r : validos)
                importado = guardar(r) || importado;
            transaccion.commit();
        }

        // Should the INI refuse the write, the stored rows stay and the next
        // start-up offers the same file again, which imports it in place.
        Tools::blnEscribirIni(Tools::strRutaIni(), QStringLiteral("CRC"), textoCRC(contenido));

        if (importado)
            MsgBox::Show(QStringLiteral("Importación realizada con exito"), vb::vbInformation, titulo());
        else
            MsgBox::Show(QStringLiteral("No se Importó ningún usuario.") + kCRLF
                             + QStringLiteral("Formato de archivo Incorrecto."),
                         vb::vbInformation, titulo());
    });
}

QString CImportacionOrdenantes::Comprobar_CRC(const QString& StrFicheroImpUsu)
{
    return withSource("CImportacionordenantes.Comprobar_CRC", [&] {
        return QStringLiteral("%1").arg(modCRC::curCRC32Fichero(StrFicheroImpUsu), 8, 16, QLatin1Char('0'));
    });
}

QString CImportacionOrdenantes::textoCRC(const QByteArray& contenido)
{
    return QStringLiteral("%1").arg(modCRC::curCRC32Bytes(contenido), 8, 16, QLatin1Char('0'));
}
