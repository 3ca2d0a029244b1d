// The send or history folder is a file system mounted on a folder (a share,
// a disk): after a kill the next run finds the empty folder it was mounted
// on, or the same file system mounted there again. Real mounts, in a mount
// namespace of the test's own; where the machine refuses one (not root) the
// case is skipped, and the stand-ins over a folder's identity of the other
// recovery tests cover the same ground.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "MontajesPrueba.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace {

class RecuperacionMontajes : public ExportacionConHijas {
protected:
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        if (HasFatalFailure())
            return;
        if (const QString motivo = MontajesPrueba::espacioPropio(carpeta.file(QStringLiteral("prueba")));
            !motivo.isEmpty())
            GTEST_SKIP() << motivo.toStdString();
        MsgBox::setStrict(false);
    }
    void TearDown() override
    {
        montajes.desmontarTodo();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        ExportacionConHijas::TearDown();
    }

    static QString ultimoAviso() { return MsgBox::shown().isEmpty() ? QString() : MsgBox::shown().last().text; }
    /// What the clerk reads of the folder `c`, its mount point left empty:
    /// it is there, and it is not the folder the send was written in.
    static QString textoSinMontar(const QString& c)
    {
        return QStringLiteral("la carpeta %1 no es aquella en la que se escribió el envío").arg(c);
    }
    static QString copiaRegistrada()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT Copia FROM EnviosEnCurso")).value(0).toString();
    }
    /// Each file of the folder `c` by name, with its identity and bytes.
    static std::map<QString, std::pair<FicheroEnvioTemporal::Identidad, QByteArray>> contenido(const QString& c)
    {
        std::map<QString, std::pair<FicheroEnvioTemporal::Identidad, QByteArray>> r;
        for (const QString& n : entradas(c))
            r[n] = {FicheroEnvioTemporal::Identidad::de(QDir(c).filePath(n)), leer(QDir(c).filePath(n))};
        return r;
    }
    /// The pending recovery left the folder `fuera` (not mounted) as it was,
    /// and the export started no send in its place.
    void pendienteSinTocar(const QString& fuera)
    {
        EXPECT_TRUE(ultimoAviso().contains(QStringLiteral("queda pendiente"))) << ultimoAviso().toStdString();
        EXPECT_TRUE(ultimoAviso().contains(textoSinMontar(fuera))) << ultimoAviso().toStdString();
        EXPECT_EQ(enCurso(), 1);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(entradas(fuera), QStringList());
        MsgBox::reset();
        EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
        // Told, and then asked whether to end it: the default, No, keeps it.
        QString dicho;
        for (const MsgBox::Shown& caja : MsgBox::shown())
            dicho += caja.text + QLatin1Char('\n');
        EXPECT_TRUE(dicho.contains(textoSinMontar(fuera))) << dicho.toStdString();
        EXPECT_TRUE(ultimoAviso().contains(QStringLiteral("¿Desea darlo por terminado sin confirmar?")))
            << ultimoAviso().toStdString();
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);
        EXPECT_EQ(entradas(fuera), QStringList());
    }
    /// The send finished from the very temporary file its export wrote,
    /// `temporal`, and told so; nothing left behind.
    void terminadoDesde(const FicheroEnvioTemporal::Identidad& temporal)
    {
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(ultimoAviso().startsWith(QStringLiteral("Se completó"))) << ultimoAviso().toStdString();
        ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_TRUE(FicheroEnvioTemporal::Identidad::de(QDir(carpetaExport).filePath(QStringLiteral("160326.csb")))
                        .igual(temporal, FicheroEnvioTemporal::Identidad::Igual::Nacida));
        EXPECT_EQ(conElEnvio(carpetaHist).size(), 1);
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
        cadaCopiaConSuFila(carpetaHist);
    }

    MontajesPrueba montajes;
};

// The send folder is a share: the export is killed after its commit and at
// the next run the share is not mounted. Nothing found in the empty folder
// is evidence of anything: the send waits, told with the folder, nothing is
// made in it nor removed from the share, and once the share is mounted again
// the send file is its own temporary file named.
TEST_F(RecuperacionMontajes, AShareNotMountedAtTheRecoveryLeavesTheSendPendingAndItIsFinishedOnceMounted)
{
    struct Caso {
        const char* nombre;
        const char* paso;     // where the export was killed
        bool historicoPropio; // the history folder on a file system of its own, else beside the mount point
    };
    const Caso casos[] = {
        {"the copy still temporary", "registrado", false},
        {"the copy named", "copia", false},
        {"the copy still temporary, the history folder on another file system", "registrado", true},
        {"the copy named, the history folder on another file system", "copia", true},
    };
    const QString recurso = carpeta.file(QStringLiteral("recurso"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        montajes.desmontarTodo();
        vaciar();
        montajes.montar(carpetaExport);
        // The share stays mounted elsewhere too: it outlives its unmount.
        montajes.atar(carpetaExport, recurso);
        if (c.historicoPropio)
            montajes.montar(carpetaHist);
        ASSERT_TRUE(matadaEn(c.paso));
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        const FicheroEnvioTemporal::Identidad temporal =
            FicheroEnvioTemporal::Identidad::de(QDir(carpetaExport).filePath(temporales(carpetaExport).first()));
        const auto enElRecurso = contenido(recurso);
        const auto enElHistorico = contenido(carpetaHist);

        montajes.desmontar(carpetaExport);
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        pendienteSinTocar(carpetaExport);
        EXPECT_EQ(conElEnvio(recurso), QStringList());
        EXPECT_EQ(contenido(recurso), enElRecurso);
        EXPECT_EQ(contenido(carpetaHist), enElHistorico);
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copiaRegistrada()));

        montajes.atar(recurso, carpetaExport);
        terminadoDesde(temporal);
    }
}

// The history folder is a share, not mounted at the recovery after a kill
// once the send file had its name: the send reached the bank and is never
// marked, no mark goes into the empty folder; it waits, told with the
// folder, and ends once the share is back.
TEST_F(RecuperacionMontajes, AHistoryFolderNotMountedAtTheRecoveryMarksNothingAndLeavesTheSendPending)
{
    struct Caso {
        const char* nombre;
        const char* paso;   // where the export was killed
        bool envioPropio;   // the send folder on a file system of its own, else beside the mount point
        bool porNombrar;    // its send file still to be named once back
    };
    const Caso casos[] = {
        {"the send file named", "nombrado", false, false},
        {"the send file named, the send folder on another file system", "nombrado", true, false},
        {"the copy named", "copia", false, true},
        {"the copy still temporary", "registrado", true, true},
    };
    const QString recurso = carpeta.file(QStringLiteral("recurso"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        montajes.desmontarTodo();
        vaciar();
        montajes.montar(carpetaHist);
        montajes.atar(carpetaHist, recurso);
        if (c.envioPropio)
            montajes.montar(carpetaExport);
        ASSERT_TRUE(matadaEn(c.paso));
        const QString copia = copiaRegistrada();
        const FicheroEnvioTemporal::Identidad temporal = FicheroEnvioTemporal::Identidad::leer(
            gdbDatos->consulta(QStringLiteral("SELECT TemporalId FROM EnviosEnCurso")).value(0).toString());
        const auto enElRecurso = contenido(recurso);
        const QStringList envios = visibles(carpetaExport);
        ASSERT_EQ(envios.size(), c.porNombrar ? 0 : 1);

        montajes.desmontar(carpetaHist);
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_FALSE(ultimoAviso().contains(QStringLiteral("no tiene fichero de envío"))) << ultimoAviso().toStdString();
        pendienteSinTocar(carpetaHist);
        EXPECT_FALSE(QFileInfo::exists(CHistoricosCtrl::marcaSinEnvio(copia)));
        EXPECT_EQ(contenido(recurso), enElRecurso);
        EXPECT_EQ(visibles(carpetaExport), envios);

        montajes.atar(recurso, carpetaHist);
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
        if (c.porNombrar) {
            terminadoDesde(temporal);
        } else {
            // Its send file had its name: nothing is left to do, and the
            // clerk, never told it was completed, hears it now.
            const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
            EXPECT_TRUE(hecho.pendientes.isEmpty() && hecho.sinFichero.isEmpty()) << hecho.texto().toStdString();
            ASSERT_EQ(hecho.terminados.size(), 1) << hecho.texto().toStdString();
            EXPECT_EQ(hecho.terminados.first().ruta, QDir(carpetaExport).filePath(QStringLiteral("160326.csb")));
            EXPECT_FALSE(hecho.terminados.first().otraCopia);
            EXPECT_EQ(enCurso(), 0);
            EXPECT_EQ(marcados(), 0);
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
            EXPECT_EQ(leer(copia), completo);
            EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
        }
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    }
}

// The folder is a folder of a disk mounted on the send folder (a bind
// mount), unmounted after the kill and mounted there again before the
// recovery: the same folder and files, whatever number the device now
// reads. The send is finished from its own temporary file.
TEST_F(RecuperacionMontajes, AFolderMountedAgainAfterTheKillIsTheOneTheExportWroteIn)
{
    struct Caso {
        const char* nombre;
        const char* paso;     // where the export was killed
        bool historico;       // the history folder mounted alike
        bool otroDispositivo; // mounted again under another device number
    };
    const Caso casos[] = {
        {"the copy still temporary", "registrado", false, false},
        {"the copy named, both folders", "copia", true, false},
        {"the copy still temporary, another device number", "registrado", true, true},
    };
    const QString disco = carpeta.file(QStringLiteral("disco/envios"));
    const QString discoHist = carpeta.file(QStringLiteral("disco/historico"));
    ASSERT_TRUE(QDir().mkpath(disco));
    ASSERT_TRUE(QDir().mkpath(discoHist));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        montajes.desmontarTodo();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        montajes.atar(disco, carpetaExport);
        if (c.historico)
            montajes.atar(discoHist, carpetaHist);
        vaciar();
        ASSERT_TRUE(matadaEn(c.paso));
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        const FicheroEnvioTemporal::Identidad temporal =
            FicheroEnvioTemporal::Identidad::de(QDir(carpetaExport).filePath(temporales(carpetaExport).first()));

        montajes.desmontar(carpetaExport);
        ASSERT_EQ(entradas(carpetaExport), QStringList());
        if (c.historico) {
            montajes.desmontar(carpetaHist);
            montajes.atar(discoHist, carpetaHist);
        }
        montajes.atar(disco, carpetaExport);
        if (c.otroDispositivo)
            FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
                return FicheroEnvioTemporal::Identidad{i.dispositivo + 7, i.nodo, i.nacimiento};
            });
        terminadoDesde(temporal);
        EXPECT_EQ(entradas(disco), QStringList{QStringLiteral("160326.csb")});
    }
}

// A send that is to be marked whatever its history folder shows (its
// temporary send file put back as a copy of itself, which is never named),
// while the history folder is not the one its export wrote in: the share
// not mounted, or the folder made again empty. Nothing goes into that
// folder, and the clerk hears where the history copy is, so it is marked
// once the folder is back at the latest.
TEST_F(RecuperacionMontajes, ASendMarkedWhileItsHistoryFolderIsNotMountedWritesNothingThereAndSaysWhereItsCopyIs)
{
    struct Caso {
        const char* nombre;
        bool montada; // a share not mounted, else the folder made again
    };
    const Caso casos[] = {{"the history folder not mounted", true}, {"the history folder made again", false}};
    const QString recurso = carpeta.file(QStringLiteral("recurso"));
    const QString fuera = carpetaHist + QStringLiteral(".fuera");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        montajes.desmontarTodo();
        vaciar();
        if (c.montada) {
            montajes.montar(carpetaHist);
            montajes.atar(carpetaHist, recurso);
        }
        ASSERT_TRUE(matadaEn("copia"));
        const QString copia = copiaRegistrada();
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        const QString temporal = QDir(carpetaExport).filePath(temporales(carpetaExport).first());
        const QString otra = temporal + QStringLiteral(".otra");
        ASSERT_TRUE(QFile::copy(temporal, otra) && QFile::remove(temporal) && QFile::rename(otra, temporal));
        if (c.montada) {
            montajes.desmontar(carpetaHist);
        } else {
            ASSERT_TRUE(QDir().rename(carpetaHist, fuera));
            ASSERT_TRUE(QDir().mkdir(carpetaHist));
        }

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(entradas(carpetaHist), QStringList()) << hecho.texto().toStdString();
        for (const RecuperacionEnvios::SinFichero& s : hecho.sinFichero)
            EXPECT_TRUE(QFileInfo(s.copia).isFile()) << hecho.texto().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());

        if (c.montada) {
            montajes.atar(recurso, carpetaHist);
        } else {
            ASSERT_TRUE(QDir(carpetaHist).removeRecursively());
            ASSERT_TRUE(QDir().rename(fuera, carpetaHist));
        }
        const RecuperacionEnvios despues = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(hecho.sinFichero.size() + despues.sinFichero.size(), 1u)
            << hecho.texto().toStdString() << "\n" << despues.texto().toStdString();
        EXPECT_TRUE(hecho.texto().contains(QStringLiteral("La copia del histórico está en %1").arg(copia))
                    || despues.texto().contains(QStringLiteral("La copia del histórico está en %1").arg(copia)))
            << hecho.texto().toStdString() << "\n" << despues.texto().toStdString();
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        EXPECT_TRUE(QFileInfo::exists(CHistoricosCtrl::marcaSinEnvio(copia)));
        EXPECT_EQ(leer(copia), completo);
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(marcados(), 1);
    }
}

} // namespace
