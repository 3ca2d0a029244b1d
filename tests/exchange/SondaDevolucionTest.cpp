// A send cut once it had exchanged names with the clerk's chosen file, what
// came out being another file than the one he agreed to replace: that file
// gets the name back by a second exchange. Where that exchange fails (a
// file system reached from here that cannot exchange two files, or one
// that answers an error), nothing has moved: the send file still has the
// name, so the send is never marked for it; it stays pending, is told so,
// and a later recovery that can exchange ends it as before.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <stdio.h>

namespace {

int g_error = 0;

/// An exchange refused with `g_error`.
int intercambioFallido(const char*, const char*)
{
    errno = g_error;
    return -1;
}

class SondaDevolucion : public ExportacionConHijas {};

TEST_F(SondaDevolucion, AFileThatCannotGetItsNameBackLeavesTheSendPendingNeverMarked)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
    struct Caso {
        const char* nombre;
        int error;
    };
    const Caso casos[] = {
        {"no exchange here", EINVAL},
        {"not supported", EOPNOTSUPP},
        {"no such call", ENOSYS},
    };
    MsgBox::setStrict(false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(escribir(elegido, QByteArrayLiteral("el anterior\r\n")));
        ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaIntercambiado,
                             {{QStringLiteral("ZVI_EXPORTAR_ELEGIDO"), elegido}}));
        const QString copia =
            gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC"))
                .value(0)
                .toString();
        const QStringList t = temporales(carpetaExport);
        ASSERT_EQ(t.size(), 1);
        const QString temporal = QDir(carpetaExport).filePath(t.first());
        {
            // Another workstation had given the name to its own file just
            // before.
            QFile f(temporal);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(otro);
        }
        ASSERT_EQ(leer(elegido), completo);

        g_error = c.error;
        FicheroEnvioTemporal::fijarIntercambiar(&intercambioFallido);
        const RecuperacionEnvios antes = CExportImport::completarEnviosPendientes();
        FicheroEnvioTemporal::fijarIntercambiar(nullptr);
        const std::string texto = antes.texto().toStdString();
        EXPECT_EQ(leer(elegido), completo) << texto;
        EXPECT_EQ(leer(temporal), otro) << texto;
        EXPECT_EQ(marcados(), 0) << texto;
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia)) << texto;
        EXPECT_EQ(enCurso(), 1) << texto;
        EXPECT_EQ(antes.pendientes.size(), 1) << texto;

        // Where it can exchange: the other file has its name back, and this
        // send none.
        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        const QString dicho = luego.texto();
        EXPECT_EQ(leer(elegido), otro) << dicho.toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        EXPECT_TRUE(dicho.contains(
            QStringLiteral("el fichero elegido %1 ya no es el que se aceptó sustituir").arg(elegido)))
            << dicho.toStdString();
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        EXPECT_EQ(enCurso(), 0);
    }
}

} // namespace
