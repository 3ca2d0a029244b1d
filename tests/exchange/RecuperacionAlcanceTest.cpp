// A send cut short whose folder or temporary file cannot be reached, or
// whose temporary file another process holds: it stays pending and told,
// no export starts a new send meanwhile, and it is finished once they can
// be reached.

#include "ArchivosEnvio.h"
#include "TablaTextos.h"
#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The paths this user may not open, as a folder not to be searched or a
// file of another user refuses them (as root nothing is refused).
QStringList& vedadas()
{
    static QStringList v;
    return v;
}

int abrirSalvoVedadas(const char* ruta, int flags)
{
    const QString r = QFile::decodeName(ruta);
    for (const QString& v : vedadas())
        if (r == v || r.startsWith(v + QLatin1Char('/'))) {
            errno = EACCES;
            return -1;
        }
    return ::open(ruta, flags);
}

class RecuperacionAlcance : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        ArchivosEnvio::fijarAbrir(nullptr);
        ArchivosEnvio::fijarEsperaCerrojo(-1);
        vedadas().clear();
        ExportacionConHijas::TearDown();
    }
    /// The history copy of the send of remittances 10 and 11.
    static QString copiaRegistrada()
    {
        return gdbDatos
            ->consulta(QStringLiteral("SELECT H.Descripcion FROM Historicos H JOIN Remesas_Historico RH "
                                      "ON RH.IdHistorico = H.IdHistorico WHERE RH.IdRemesa = 10"))
            .value(0)
            .toString();
    }
    static QString textoPendiente(const QString& motivo)
    {
        return QStringLiteral("No se pudo completar ni comprobar ahora el envío del 16/03/2026 de las remesas "
                              "Remesa 10, Remesa 11, que había quedado interrumpido; queda pendiente. Motivo: %1. Se "
                              "intentará de nuevo en el próximo acceso al programa o al generar el próximo fichero de "
                              "envío.")
            .arg(motivo);
    }
    static QString textoSinExportar()
    {
        return QStringLiteral("No se ha generado el nuevo fichero de envío: no puede ocupar el lugar de un envío "
                              "anterior que queda pendiente. Vuelva a generarlo cuando se pueda comprobar ese envío.");
    }
    QString textoTerminado() const
    {
        return QStringLiteral("Se completó el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11, que había "
                              "quedado interrumpido: el fichero de envío 160326.csb está en la carpeta %1.")
            .arg(carpetaExport);
    }
};

TEST_F(RecuperacionAlcance, AnUnreachableFolderOrTemporaryFileLeavesTheSendPendingToldAndFinishedLater)
{
    enum class Como { Quitada, SinPermiso };
    struct Caso {
        const char* nombre;
        const char* paso; // where the export was killed
        bool historico;   // the history folder, else the send folder
        bool fichero;     // the temporary send file, not its folder
        Como como;
    };
    const Caso casos[] = {
        {"the send folder missing, the copy named", "copia", false, false, Como::Quitada},
        {"the send folder missing, the copy not named", "registrado", false, false, Como::Quitada},
        {"the history folder missing, the copy not named", "registrado", true, false, Como::Quitada},
        {"the send folder not to be searched, the copy named", "copia", false, false, Como::SinPermiso},
        {"the history folder not to be searched, the copy not named", "registrado", true, false, Como::SinPermiso},
        {"the temporary send file not to be opened, the copy named", "copia", false, true, Como::SinPermiso},
        // Named without its copy, the send file would be made again from it
        // by a later recovery once its name were empty (taken to the bank).
        {"the temporary history copy not to be opened, the copy not named", "registrado", true, true,
         Como::SinPermiso},
    };
    ArchivosEnvio::fijarAbrir(&abrirSalvoVedadas);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(c.paso));
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        const QString temporal = QDir(carpetaExport).filePath(temporales(carpetaExport).first());
        const QString carpetaVedada = c.historico ? carpetaHist : carpetaExport;
        const QString aparte = carpetaVedada + QStringLiteral(".fuera");
        QString motivo;
        if (c.fichero) {
            const QString vedado =
                c.historico ? QDir(carpetaHist).filePath(temporales(carpetaHist).value(0)) : temporal;
            vedadas() << vedado;
            motivo = QStringLiteral("no se puede abrir su fichero temporal %1: este usuario no tiene permiso").arg(vedado);
        } else if (c.como == Como::SinPermiso) {
            vedadas() << carpetaVedada;
            motivo = QStringLiteral("no se puede acceder a la carpeta %1: este usuario no tiene permiso").arg(carpetaVedada);
        } else {
            ASSERT_TRUE(QDir().rename(carpetaVedada, aparte));
            motivo = QStringLiteral("no se puede acceder a la carpeta %1: no existe o no está montada").arg(carpetaVedada);
        }

        // At the logon: told which folder or file and why, nothing changed;
        // a folder out of reach is told with the way out.
        const QString salida = c.fichero ? QString() : LoadResString(11592);
        MsgBox::nextAnswer(vb::vbOK);
        EXPECT_FALSE(CExportImport::completarEnviosPendientesYAvisar());
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().at(0).text, textoPendiente(motivo) + salida);
        EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
        EXPECT_EQ(enCurso(), 1);
        EXPECT_EQ(marcados(), 0);
        // At the export: told again, the way out offered and declined (the
        // default), and no new send.
        MsgBox::nextAnswer(vb::vbOK);
        if (!c.fichero)
            MsgBox::nextAnswer([](const MsgBox::Shown& s) {
                EXPECT_EQ(s.defaultButton, vb::vbNo);
                return s.defaultButton;
            });
        EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
        ASSERT_EQ(shown().size(), c.fichero ? 2 : 3);
        EXPECT_EQ(shown().at(1).text, c.fichero ? textoPendiente(motivo) + QStringLiteral("\r\n\r\n") + textoSinExportar()
                                                : textoPendiente(motivo) + salida);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);
        EXPECT_EQ(enCurso(), 1);
        const qsizetype vistos = shown().size();

        // Reachable again: its own temporary files are still there, and the
        // next export finishes it first.
        vedadas().clear();
        if (c.como == Como::Quitada && !c.fichero) {
            ASSERT_TRUE(QDir().rename(aparte, carpetaVedada));
        }
        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        ASSERT_EQ(shown().size(), vistos + 1);
        EXPECT_EQ(shown().at(vistos).text, textoTerminado());
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(leer(copiaRegistrada()), completo);
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copiaRegistrada()));
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(temporales(carpetaHist), QStringList());
        EXPECT_EQ(enCurso(), 0);
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

// Its history copy still under its temporary name, whose identity the share
// gives otherwise for a while (another node, no birth time): the send file
// never takes its name before the copy. Named first, a later recovery that
// found the copy its own again would take the send for one never named and
// make it once more, its first file maybe at the bank already. The copy,
// with the send's bytes, takes its name; where another file has that name
// the send waits.
TEST_F(RecuperacionAlcance, ASendWhoseTemporaryCopyCannotBeConfirmedNowIsNamedOnlyAfterItsCopy)
{
    const struct {
        const char* nombre;
        bool nombreOcupado;
    } casos[] = {
        {"the copy's name free", false},
        {"another file under the copy's name", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        ASSERT_EQ(temporales(carpetaHist).size(), 1);
        const QString temporalCopia = QDir(carpetaHist).filePath(temporales(carpetaHist).first());
        const QString copia = copiaRegistrada();
        if (c.nombreOcupado) {
            QFile f(copia);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("otro fichero\r\n");
        }
        const quint64 nodo = FicheroEnvioTemporal::Identidad::de(temporalCopia).nodo;
        ASSERT_NE(nodo, 0u);
        FicheroEnvioTemporal::fijarIdentidadLeida([nodo](const FicheroEnvioTemporal::Identidad& i) {
            return i.nodo == nodo ? FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo + 7919, 0} : i;
        });
        const RecuperacionEnvios antes = CExportImport::completarEnviosPendientes();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        if (!c.nombreOcupado) {
            EXPECT_EQ(antes.texto(), textoTerminado());
        } else {
            EXPECT_TRUE(antes.texto().contains(temporalCopia)) << antes.texto().toStdString();
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
            EXPECT_EQ(temporales(carpetaExport).size(), 1);
            EXPECT_EQ(enCurso(), 1);
            EXPECT_EQ(marcados(), 0);
            ASSERT_TRUE(QFile::remove(copia));
            EXPECT_EQ(CExportImport::completarEnviosPendientes().texto(), textoTerminado());
        }
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(leer(copia), completo);
        EXPECT_EQ(temporales(carpetaHist), QStringList());
        EXPECT_EQ(enCurso(), 0);
    }
}

TEST_F(RecuperacionAlcance, ATemporaryFileAnotherProcessHoldsIsWaitedForAFewSecondsThenToldPending)
{
    ASSERT_TRUE(matadaEn("copia"));
    ASSERT_EQ(temporales(carpetaExport).size(), 1);
    const QString temporal = QDir(carpetaExport).filePath(temporales(carpetaExport).first());
    // Another process holds its lock for good.
    const int otro = ::open(QFile::encodeName(temporal).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(otro, 0);
    ASSERT_EQ(::flock(otro, LOCK_EX), 0);
    ArchivosEnvio::fijarEsperaCerrojo(20);

    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(CExportImport::completarEnviosPendientesYAvisar());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, textoPendiente(QStringLiteral("otro proceso tiene en uso su fichero temporal")));
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(marcados(), 0);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);

    ::close(otro);
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    ASSERT_EQ(shown().size(), 3);
    EXPECT_EQ(shown().at(2).text, textoTerminado());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(enCurso(), 0);
}

} // namespace

namespace {

// A record an earlier build kept beside the database for a send cut short.
class RegistroAnterior : public RecuperacionAlcance {
protected:
    QString registro() const
    {
        return QDir(QFileInfo(rutaBD).absolutePath())
            .filePath(QLatin1Char('.') + QFileInfo(rutaBD).fileName() + QStringLiteral(".00000000000000aa.envio"));
    }
    /// The send's history row, of 14/03/2026, for remittances 10 and 11.
    static void historico(const QString& copia)
    {
        sql("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES (7, '2026-03-14', ?)", {copia});
        sql("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (10, 7)");
        sql("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (11, 7)");
    }
    static QString textoAnterior()
    {
        return QStringLiteral("Se encontró el envío del 14/03/2026 de las remesas Remesa 10, Remesa 11, que una "
                              "versión anterior del programa dejó interrumpido: no se completa ni se volverá a generar "
                              "su fichero de envío. Compruebe si llegó al banco.");
    }
};

TEST_F(RegistroAnterior, IsToldWithTheDayAndRemittancesItsHistoryRowGives)
{
    const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist140326.csb"));
    historico(copia);
    // Its lines with the day and the remittances were lost with a crash.
    carpeta.write(QFileInfo(registro()).fileName().prepend(QStringLiteral("datos/")),
                  "{\"proceso\":{\"pid\":1}}\n{\"copia\":\"" + copia.toUtf8() + "\"}\n{\"envio\":\"/a");
    ASSERT_TRUE(QFileInfo::exists(registro()));
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    EXPECT_TRUE(hecho.texto().startsWith(textoAnterior())) << hecho.texto().toStdString();
    EXPECT_FALSE(QFileInfo::exists(registro()));
}

TEST_F(RegistroAnterior, ThatCannotBeReadIsKeptToldAndReadNextTime)
{
    const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist140326.csb"));
    historico(copia);
    carpeta.write(QFileInfo(registro()).fileName().prepend(QStringLiteral("datos/")),
                  "{\"copia\":\"" + copia.toUtf8() + "\",\"fecha\":\"2026-03-14\",\"remesas\":\"10,11\"}\n");
    ASSERT_TRUE(QFileInfo::exists(registro()));
    ArchivosEnvio::fijarAbrir(&abrirSalvoVedadas);
    vedadas() << registro();
    const RecuperacionEnvios antes = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(antes.texto(),
              QStringLiteral("No se pudo leer el registro %1 de un envío que una versión anterior del programa dejó "
                             "interrumpido: este usuario no tiene permiso. Se intentará de nuevo en el próximo acceso "
                             "al programa o al generar el próximo fichero de envío.")
                  .arg(registro()));
    EXPECT_TRUE(QFileInfo::exists(registro()));

    vedadas().clear();
    const RecuperacionEnvios despues = CExportImport::completarEnviosPendientes();
    EXPECT_TRUE(despues.texto().startsWith(textoAnterior())) << despues.texto().toStdString();
    EXPECT_FALSE(QFileInfo::exists(registro()));
}

} // namespace
