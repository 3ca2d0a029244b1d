// Another workstation keeps a read of the database open (a long report)
// from the moment a send file is given its name: every commit waits for it
// and is refused. The clerk hears the send is written only once its row
// says so; he takes what he was told is written to the bank, and the next
// recoveries never mark that send nor write it under another name.

#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "LecturaAbierta.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstring>

namespace {

class SondaLecturaAbierta : public ExportacionConHijas {
protected:
    /// The program closed since: its claims on the journal's rows went.
    static void cerrado() { gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Reclamado = ''")); }
    /// Notes every name of the send folder under which the send stands now.
    void mirar()
    {
        for (const QString& n : conElEnvio(carpetaExport))
            vistos << n;
    }
    /// The clerk takes the send files he was told are written to the bank:
    /// they leave the send folder.
    void alBanco()
    {
        mirar();
        for (const QString& n : conElEnvio(carpetaExport))
            EXPECT_TRUE(QFile::remove(QDir(carpetaExport).filePath(n))) << n.toStdString();
    }
    /// Recoveries as the next logons run them, each file told done taken to
    /// the bank: nothing is marked, and the send ends under its one name.
    void hastaElFinal(const QString& antes)
    {
        QString dicho = antes;
        for (int n = 0; n < 2; ++n) {
            const RecuperacionEnvios r = CExportImport::completarEnviosPendientes();
            dicho += QStringLiteral(" / ") + r.texto();
            mirar();
            EXPECT_TRUE(r.sinFichero.isEmpty()) << dicho.toStdString();
            if (!r.terminados.isEmpty())
                alBanco();
        }
        EXPECT_EQ(marcados(), 0) << dicho.toStdString();
        EXPECT_EQ(enCurso(), 0) << dicho.toStdString();
        EXPECT_EQ(enviosDe(10), 1);
        EXPECT_EQ(enviosDe(11), 1);
        EXPECT_EQ(vistos, QSet<QString>{QStringLiteral("160326.csb")}) << dicho.toStdString();
    }

    QSet<QString> vistos;
};

// The export names its file, by a rename or by a link, and the read is
// opened then: the row cannot go. Told written only if its row says so;
// told pending otherwise, its file staying under its name until the next
// recovery tells it done.
TEST_F(SondaLecturaAbierta, ASendToldWrittenWhileAReadIsOpenIsNeverMarkedOnceTakenToTheBank)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    struct Caso {
        const char* nombre;
        bool enlace;
    };
    for (const Caso& c : {Caso{"named by a rename", false}, Caso{"named by a link", true}}) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        vistos.clear();
        MsgBox::setStrict(false);
        if (c.enlace)
            FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
        LecturaAbierta lectura(rutaBD, clave());
        bool abierta = false;
        CExportImport::alPaso() = [&](const char* paso) {
            if (std::strcmp(paso, "nombrado") == 0 && !abierta) {
                abierta = true;
                lectura.abrir();
            }
        };
        const Intento i = intentarExportar(QStringLiteral("10~11~"));
        CExportImport::alPaso() = {};
        lectura.cerrar();
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ASSERT_TRUE(abierta);
        mirar();
        if (i.aviso.isEmpty()) {
            alBanco();
        } else {
            EXPECT_TRUE(i.aviso.contains(QStringLiteral("queda pendiente"))) << i.aviso.toStdString();
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << i.aviso.toStdString();
        }
        cerrado();
        hastaElFinal(i.aviso);
    }
}

// The recovery names a send its export left under its temporary name, and
// the read is opened then: told done only if its row says so.
TEST_F(SondaLecturaAbierta, ASendARecoveryToldDoneWhileAReadIsOpenIsNeverMarkedOnceTakenToTheBank)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    LecturaAbierta lectura(rutaBD, clave());
    bool abierta = false;
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::strcmp(paso, "nombrado") == 0 && !abierta) {
            abierta = true;
            lectura.abrir();
        }
    };
    const RecuperacionEnvios r = CExportImport::completarEnviosPendientes();
    CExportImport::alPaso() = {};
    lectura.cerrar();
    ASSERT_TRUE(abierta);
    mirar();
    EXPECT_TRUE(r.sinFichero.isEmpty()) << r.texto().toStdString();
    if (!r.terminados.isEmpty()) {
        alBanco();
    } else {
        EXPECT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << r.texto().toStdString();
    }
    hastaElFinal(r.texto());
}

} // namespace
