// A send's row is its own worker's only while it still holds it: ended by
// the clerk elsewhere, or claimed by another process, while a recovery or an
// export is at work on it, it is left as it is then, nothing more is named
// for it, and this clerk hears of it.

#include "ExportacionHijasFixture.h"
#include "Failure.h"
#include "OtroPuesto.h"
#include "PuestoEnvio.h"
#include "TablaTextos.h"

#include <QFileInfo>

#include <cstring>
#include <functional>
#include <map>

namespace {

// What another workstation writes meanwhile: its clerk's "end it as not
// confirmed", or its recovery's claim of a send it took for dead.
const char* const kTerminada = "UPDATE EnviosEnCurso SET Etapa = 'marcado', Motivo = ?";
const char* const kReclamada =
    "UPDATE EnviosEnCurso SET Reclamado = 'puesto-b 00000000-0000-0000-0000-000000000000 4242 99'";

class RecuperacionFilaPropia : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        CExportImport::alPaso() = nullptr;
        ExportacionConHijas::TearDown();
    }
    /// At the step `paso` (once), `sentencia` runs as another workstation
    /// would run it on the shared database.
    static void alLlegarA(const char* paso, const char* sentencia)
    {
        CExportImport::alPaso() = [paso, sentencia, hecho = false](const char* nombre) mutable {
            if (hecho || std::strcmp(nombre, paso) != 0)
                return;
            hecho = true;
            const QString s = QString::fromUtf8(sentencia);
            gdbDatos->ejecutar(s, s.contains(QLatin1Char('?')) ? QVariantList{motivoSalida()} : QVariantList{});
        };
    }
    static QString motivoSalida() { return LoadResString(11594); }
    static QString columna(const char* c)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT %1 FROM EnviosEnCurso").arg(QLatin1String(c))).value(0).toString();
    }
    struct Caso {
        const char* nombre;
        const char* sentencia;
        bool carpetaFuera; // its send folder out of reach meanwhile
    };
};

TEST_F(RecuperacionFilaPropia, ARowEndedOrClaimedElsewhereWhileTheRecoveryWorksIsLeftAsItIsAndTold)
{
    const Caso casos[] = {
        {"the clerk elsewhere ended it", kTerminada, false},
        {"another process claimed it", kReclamada, false},
        {"the clerk elsewhere ended it, its send folder away", kTerminada, true},
        {"another process claimed it, its send folder away", kReclamada, true},
    };
    const QString fuera = carpetaExport + QStringLiteral("-fuera");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        ASSERT_EQ(enCurso(), 1);
        if (c.carpetaFuera) {
            ASSERT_TRUE(QDir().rename(carpetaExport, fuera));
        }
        const bool terminada = c.sentencia == kTerminada;

        alLlegarA("reclamada", c.sentencia);
        const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
        CExportImport::alPaso() = nullptr;
        if (c.carpetaFuera) {
            ASSERT_TRUE(QDir().rename(fuera, carpetaExport));
        }

        EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << r.texto().toStdString();
        EXPECT_TRUE(r.terminados.isEmpty()) << r.texto().toStdString();
        // Its row as the other workstation left it.
        EXPECT_EQ(marcados(), terminada ? 1 : 0);
        EXPECT_EQ(enCurso(), terminada ? 0 : 1);
        if (terminada) {
            EXPECT_EQ(columna("Motivo"), motivoSalida());
            ASSERT_EQ(r.sinFichero.size(), 1) << r.texto().toStdString();
            EXPECT_EQ(r.sinFichero.at(0).motivo, motivoSalida());
            EXPECT_TRUE(r.pendientes.isEmpty()) << r.texto().toStdString();
        } else {
            EXPECT_TRUE(columna("Reclamado").startsWith(QStringLiteral("puesto-b ")));
            ASSERT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
            EXPECT_TRUE(r.sinFichero.isEmpty()) << r.texto().toStdString();
        }
        // A send ended is never written afterwards.
        if (terminada) {
            CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
            EXPECT_EQ(marcados(), 1);
        }
    }
}

// A naming the export left half done (between a hard link and the
// temporary name's removal, or once the clerk's own file was exchanged with
// the send) is ended only while the row is still the recovery's: claimed by
// another process once this one took it, its files are left for that one
// as they are, and the clerk hears who took it.
TEST_F(RecuperacionFilaPropia, AHalfDoneNamingIsLeftAsItIsForARowClaimedElsewhere)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    struct Naming {
        const char* nombre;
        const char* paso;
        bool elegido;      // under the clerk's own name, replacing his file
        bool sinElElegido; // the clerk took the send file from his name since
    };
    const Naming casos[] = {
        {"linked, its temporary name left", FicheroEnvioTemporal::kEtapaEnlazado, false, false},
        {"exchanged with the clerk's file", FicheroEnvioTemporal::kEtapaIntercambiado, true, false},
        {"exchanged, then taken from his name", FicheroEnvioTemporal::kEtapaIntercambiado, true, true},
    };
    for (const Naming& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        std::map<QString, QString> extra;
        if (c.elegido) {
            QFile f(elegido);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("el anterior\r\n");
            extra[QStringLiteral("ZVI_EXPORTAR_ELEGIDO")] = elegido;
        } else {
            extra[QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR")] = QStringLiteral("1");
        }
        ASSERT_TRUE(matadaEn(c.paso, extra));
        ASSERT_EQ(enCurso(), 1);
        if (c.sinElElegido) {
            ASSERT_TRUE(QFile::remove(elegido));
        }
        const QStringList antes = entradas(carpetaExport) + entradas(carpetaHist);

        alLlegarA("reclamada", kReclamada);
        const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
        CExportImport::alPaso() = nullptr;

        EXPECT_EQ(entradas(carpetaExport) + entradas(carpetaHist), antes) << r.texto().toStdString();
        EXPECT_EQ(enCurso(), 1);
        EXPECT_TRUE(columna("Reclamado").startsWith(QStringLiteral("puesto-b ")));
        EXPECT_TRUE(r.terminados.isEmpty()) << r.texto().toStdString();
        EXPECT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
        if (!r.pendientes.isEmpty()) {
            EXPECT_EQ(r.pendientes.at(0).motivo, LoadResString(11568));
        }
    }
}

// The recovery names the send file of a send a killed export left, and
// another workstation's clerk ends that send as not confirmed meanwhile:
// only one of the two holds. Once the name is given the row goes with it,
// under the same lock: the Yes waits, or finds nothing left to end.
TEST_F(RecuperacionFilaPropia, ASendEndedElsewhereWhileTheRecoveryNamesItsFileIsNeverBothEndedAndNamed)
{
    struct Momento {
        const char* nombre;
        const char* paso;
    };
    const Momento casos[] = {
        {"once the name is given, before the row goes", "nombrado"},
        {"once it is named, before the row is written back", "devuelta"},
    };
    const QString ruta = rutaBD;
    const QString clv = clave();
    for (const Momento& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        ASSERT_EQ(enCurso(), 1);
        bool llego = false;
        bool terminada = false;
        CExportImport::alPaso() = [&](const char* nombre) {
            if (llego || std::strcmp(nombre, c.paso) != 0)
                return;
            llego = true;
            terminada = terminarEnOtroPuesto(ruta, clv);
        };
        const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
        CExportImport::alPaso() = nullptr;

        const QStringList enviados = conElEnvio(carpetaExport);
        EXPECT_FALSE(marcados() > 0 && !enviados.isEmpty())
            << "ended elsewhere and named: " << enviados.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(llego);
        EXPECT_FALSE(terminada);
        EXPECT_EQ(enviados.size(), 1) << r.texto().toStdString();
        EXPECT_EQ(r.terminados.size(), 1) << r.texto().toStdString();
        EXPECT_TRUE(r.sinFichero.isEmpty()) << r.texto().toStdString();
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
    }
}

// Another workstation's recovery claims the send between this recovery's
// read of its row and its own claim, to mark it: until that marking lands,
// the name the send would have taken is kept by nothing, and a new send
// written meanwhile could take it. This recovery, losing the claim, looks
// at the row again: it tells who holds it and no new send starts.
TEST_F(RecuperacionFilaPropia, ARowClaimedElsewhereBeforeThisRecoveryClaimsItHoldsTheExportBack)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    alLlegarA("leidas", kReclamada);
    const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
    CExportImport::alPaso() = nullptr;

    EXPECT_TRUE(r.detieneExportacion()) << r.texto().toStdString();
    ASSERT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
    EXPECT_TRUE(r.pendientes.at(0).salida);
    EXPECT_TRUE(r.pendientes.at(0).reclamado.startsWith(QStringLiteral("puesto-b ")));
    EXPECT_EQ(temporales(carpetaExport).size(), 1);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_TRUE(columna("Reclamado").startsWith(QStringLiteral("puesto-b ")));
}

// The export checks its row again before each name it gives: a clerk
// elsewhere who ended the send once its history copy had its name, or a
// recovery elsewhere that took it for dead, leaves it without a send file
// from here, its row as they left it.
TEST_F(RecuperacionFilaPropia, AnExportWhoseRowWasEndedOrClaimedAfterItsCopyWasNamedNamesNoSendFile)
{
    for (const char* sentencia : {kTerminada, kReclamada}) {
        const bool terminada = sentencia == kTerminada;
        SCOPED_TRACE(terminada ? "ended" : "claimed");
        vaciar();
        alLlegarA("copia", sentencia);
        QString fallo;
        try {
            exportar(QStringLiteral("10~11~"));
        } catch (const Failure& f) {
            fallo = f.description();
        }
        CExportImport::alPaso() = nullptr;
        EXPECT_EQ(fallo, LoadResString(terminada ? 11563 : 11567));
        EXPECT_EQ(visibles(carpetaExport), QStringList());
        EXPECT_EQ(marcados(), terminada ? 1 : 0);
        EXPECT_EQ(enCurso(), terminada ? 0 : 1);
        // The send stays recorded, with its history copy.
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 2);
        EXPECT_EQ(visibles(carpetaHist).size(), 1);
    }
}

// Another recovery takes the row between each read and this one's claim, as
// often as this one tries: the send is still told and holds the export back,
// never passed over in silence.
TEST_F(RecuperacionFilaPropia, ARowLostToAnotherRecoveryAtEveryTryIsStillToldAndHoldsTheExportBack)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    // Each time a process of this machine that is gone by the next read: the
    // row is there to be claimed again.
    int veces = 0;
    CExportImport::alPaso() = [&veces](const char* nombre) {
        if (std::strcmp(nombre, "leidas") != 0)
            return;
        QStringList partes = PuestoEnvio::proceso().split(QLatin1Char(' '));
        ASSERT_EQ(partes.size(), 4);
        partes[2] = QString::number(4190000 + ++veces);
        gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Reclamado = ?"), {partes.join(QLatin1Char(' '))});
    };
    const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
    CExportImport::alPaso() = nullptr;

    EXPECT_GE(veces, 2);
    EXPECT_TRUE(r.detieneExportacion()) << r.texto().toStdString();
    EXPECT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(temporales(carpetaExport).size(), 1);
}

} // namespace
