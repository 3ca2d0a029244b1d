/*
 * Loads users, companies and accounts from a file in two readings, the first to report incomplete
 * records and the second to store the valid ones. Importacion drives both, and hands each valid
 * record to guardar, which writes user, company, account and link in that order. The CRC-32 taken
 * in the first reading ties the steps together: the second must reach the same value before the
 * commit, and it goes to the INI only afterwards. Comprobar_CRC gives a file's CRC through the
 * same textoCRC, so both texts can be compared as they are.
 */
#include "CImportacionOrdenantes.h"

#include "COrdenantesCtrl.h"
#include "COrdenantesDB.h"
#include "CUsuariosDB.h"
#include "CodePage.h"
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

namespace {

const QString kCRLF = QStringLiteral("\r\n");
constexpr const char* kFuente = "CImportacionOrdenantes.Importacion";

QString titulo()
{
    return LoadResString(10771);
}

/// Stores one record; true when it reached its account.
bool guardar(const FicheroEmpresa::Registro& r)
{
    // The user goes first because the account and the company link both need the user's id.
    CUsuariosDB usuarios;
    Coleccion usuario;
    usuario.Add(r.codUsuario, QStringLiteral("strCodUsuario"));
    usuario.Add(r.nombreUsuario, QStringLiteral("strNombre"));
    if (!usuarios.UpdateUsuario(usuario))
        return false;
    // The id is looked up after the save, so a user just created has one too. Zero means none was
    // found, and the record stops here.
    const qint32 id = usuarios.getIdUsuario(r.codUsuario);
    if (id == 0)
        return false;

    COrdenantesDB ordenantes;
    Coleccion empresa;
    empresa.Add(r.cif, QStringLiteral("strIdordenante"));
    empresa.Add(r.nombreEmpresa, QStringLiteral("strNombre"));
    if (!ordenantes.Updateordenante(empresa))
        return false;

    // Starting from a copy of the company keeps its CIF and name under the same keys, next to the
    // account's own fields.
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

    // The link is added only when missing, so importing the file again, or a second account of the
    // same company for this user, adds no duplicate.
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
    withSource(kFuente, [&] {
        if (!QFileInfo(StrFicheroImp).isFile()) {
            MsgBox::Show(LoadResString(10850) + kCRLF + LoadResString(10851), vb::vbExclamation, titulo());
            return;
        }
        // The prefixes are handed to the parser with every record. Without them the import ends
        // before the file is opened.
        const QString prefijos = COrdenantesCtrl().Rellenar_strcuentas();
        if (prefijos.isEmpty()) {
            MsgBox::Show(LoadResString(10851), vb::vbInformation, titulo());
            return;
        }
        // The file is read line by line, never whole. A first reading tells
        // the faulty records, which the user acknowledges before the write
        // transaction starts; a second one stores the valid ones.
        QByteArray bytes;
        // Declared outside the block because it must outlive the first reader: the second reading
        // is checked against it.
        quint32 crc = 0;
        {
            LineasFichero::Lector lector(StrFicheroImp, kFuente);
            while (lector.siguiente(bytes)) {
                const FicheroEmpresa::Registro r
                    = FicheroEmpresa::leer(CodePage::deWindows1252(bytes), lector.numero(), prefijos);
                if (r.estado == FicheroEmpresa::Estado::FaltanDatos)
                    MsgBox::Show(FicheroEmpresa::textoFaltanDatos(r.numero), vb::vbInformation, titulo());
            }
            // Taken after the loop, when the reader has gone through every line, so it covers the
            // whole file.
            crc = lector.crc();
        }

        bool importado = false;
        {
            TransaccionBD transaccion;
            LineasFichero::Lector lector(StrFicheroImp, kFuente);
            while (lector.siguiente(bytes)) {
                const FicheroEmpresa::Registro r
                    = FicheroEmpresa::leer(CodePage::deWindows1252(bytes), lector.numero(), prefijos);
                // guardar stands on the left so that it runs for every valid record. With the
                // operands swapped, the short circuit would skip every record after the first one
                // stored.
                if (r.estado == FicheroEmpresa::Estado::Valido)
                    importado = guardar(r) || importado;
            }
            // The CRC kept is that of exactly what was told and stored.
            if (lector.crc() != crc)
                throw Failure(ErrNum::FileIo, QString::fromUtf8(kFuente),
                              QStringLiteral("El archivo '%1' cambió mientras se importaba: no se ha importado nada.")
                                  .arg(lector.ruta()));
            // Reached only when both readings gave the same CRC. A throw before this point leaves
            // the block with nothing committed.
            transaccion.commit();
        }

        // Should the INI refuse the write, the stored rows stay and the next
        // start-up offers the same file again, which imports it in place.
        Tools::blnEscribirIni(Tools::strRutaIni(), QStringLiteral("CRC"), textoCRC(crc));

        // One record stored is enough for the success message. The CRC has been written by now in
        // either case.
        if (importado)
            MsgBox::Show(QStringLiteral("Importación realizada con exito"), vb::vbInformation, titulo());
        else
            MsgBox::Show(QStringLiteral("No se Importó ningún usuario.") + kCRLF
                             + QStringLiteral("Formato de archivo Incorrecto."),
                         vb::vbInformation, titulo());
    });
}

// Compares nothing itself: the caller gets text in the form that Importacion writes under the INI
// key.
QString CImportacionOrdenantes::Comprobar_CRC(const QString& StrFicheroImpUsu)
{
    return withSource("CImportacionordenantes.Comprobar_CRC", [&] {
        return textoCRC(modCRC::curCRC32Fichero(StrFicheroImpUsu));
    });
}

QString CImportacionOrdenantes::textoCRC(quint32 crc)
{
    // Padding with zeros keeps the length at 8, which a comparison as text relies on: 0x1A2B gives
    // "00001a2b", and 0 gives "00000000".
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}
