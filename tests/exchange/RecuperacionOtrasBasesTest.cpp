// A send cut short seen from another database: a copy of the installation
// (here or on another workstation), another installation sharing the send
// folders, another workstation's export still at work; and the same
// database reached by another path. A copy or another machine never names
// or removes a file of the send, nor does another database's clean-up; the
// same database finishes its send however it is reached.
// The killed exports run in child processes (ExportacionHija, beside the
// kill tests), stopped at one step of their completion.

#include "ArchivosEnvio.h"
#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "PuestoEnvio.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

int sinCerrojos(int, int)
{
    errno = ENOLCK;
    return -1;
}

class RecuperacionOtrasBases : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        PuestoEnvio::fijarMaquina(QString());
        ArchivosEnvio::fijarBloquear(nullptr);
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ExportacionConHijas::TearDown();
    }
    QString carpetaBD() const { return QFileInfo(rutaBD).absolutePath(); }
    /// Opens the database at `ruta` as the run's, with the send folders
    /// `exportacion` and `historico`.
    static void usar(const QString& ruta, const QString& exportacion, const QString& historico)
    {
        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(gobjConexion->openConnection(ruta));
        gstrDirExportacion = exportacion;
        gstrDirHistorico = historico;
    }
    /// Copies the installation (the database's folder, the send folders)
    /// under `destino`, as datos/, export/ and historico/.
    bool copiarInstalacion(const QString& destino) const
    {
        return copiarCarpeta(carpetaBD(), QDir(destino).filePath(QStringLiteral("datos")))
               && copiarCarpeta(carpetaExport, QDir(destino).filePath(QStringLiteral("export")))
               && copiarCarpeta(carpetaHist, QDir(destino).filePath(QStringLiteral("historico")));
    }
    /// The send files of the folder now that `escritos` lacks, under
    /// `puesto` and their names.
    void recoger(QMap<QString, QByteArray>& escritos, const QString& puesto) const
    {
        for (const QString& n : visibles(carpetaExport))
            escritos.insert(puesto + QLatin1Char('/') + n, leer(QDir(carpetaExport).filePath(n)));
    }
    static QString copiaRegistrada()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC"))
            .value(0)
            .toString();
    }
};

TEST_F(RecuperacionOtrasBases, AnInstallationCopiedToAnotherWorkstationUnderTheSamePathsNeverSendsTwice)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // The other workstation's disk holds the installation as it stood.
    const QString otroPuesto = carpeta.file(QStringLiteral("otro-puesto"));
    ASSERT_TRUE(copiarInstalacion(otroPuesto));
    QMap<QString, QByteArray> escritos;
    MsgBox::setStrict(false);

    // This workstation finishes the send.
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    recoger(escritos, QStringLiteral("este"));
    ASSERT_EQ(escritos.values().count(completo), 1);

    // The other workstation, on its own copy under the same paths.
    ASSERT_TRUE(gobjConexion->closeConnection());
    for (const QString& c : {carpetaBD(), carpetaExport, carpetaHist})
        for (const QString& n : entradas(c))
            ASSERT_TRUE(QFile::remove(QDir(c).filePath(n)));
    ASSERT_TRUE(copiarCarpeta(QDir(otroPuesto).filePath(QStringLiteral("datos")), carpetaBD()));
    ASSERT_TRUE(copiarCarpeta(QDir(otroPuesto).filePath(QStringLiteral("export")), carpetaExport));
    ASSERT_TRUE(copiarCarpeta(QDir(otroPuesto).filePath(QStringLiteral("historico")), carpetaHist));
    PuestoEnvio::fijarMaquina(QStringLiteral("otro puesto"));
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    const QStringList antes = entradas(carpetaExport) + entradas(carpetaHist);
    MsgBox::reset();
    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    recoger(escritos, QStringLiteral("otro"));
    EXPECT_EQ(escritos.values().count(completo), 1);
    // Its files are left as they were copied, and the clerk hears why.
    for (const QString& n : antes)
        EXPECT_TRUE(QFileInfo::exists(QDir(carpetaExport).filePath(n)) || QFileInfo::exists(QDir(carpetaHist).filePath(n)))
            << n.toStdString();
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_FALSE(shown().at(0).text.startsWith(QStringLiteral("Se completó"))) << shown().at(0).text.toStdString();
}

TEST_F(RecuperacionOtrasBases, AnotherDatabasesCleanUpNeverRemovesThisOnesFiles)
{
    ASSERT_TRUE(matadaEn("registrado"));
    const QStringList exportacion = entradas(carpetaExport);
    const QStringList historico = entradas(carpetaHist);
    // A copy of the installation whose INI was left as is: its database
    // elsewhere, the same send folders. Its export (of remittance 13) runs
    // its recovery and clean-up first.
    const QString otra = carpeta.file(QStringLiteral("otra"));
    ASSERT_TRUE(copiarCarpeta(carpetaBD(), otra));
    QProcess* p = arrancar("ninguno", {{QStringLiteral("ZVI_EXPORTAR_BD"), QDir(otra).filePath(QFileInfo(rutaBD).fileName())},
                                       {QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("13~")}});
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->waitForFinished(60000));
    for (const QString& n : exportacion)
        EXPECT_TRUE(QFileInfo::exists(QDir(carpetaExport).filePath(n))) << n.toStdString();
    for (const QString& n : historico)
        EXPECT_TRUE(QFileInfo::exists(QDir(carpetaHist).filePath(n))) << n.toStdString();

    // This database finishes its send from its own files.
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport).size(), 1);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.startsWith(QStringLiteral("Se completó"))) << shown().at(0).text.toStdString();
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copiaRegistrada()));
}

TEST_F(RecuperacionOtrasBases, TheSameDatabaseReachedByAnotherPathFinishesItsSend)
{
    struct Caso {
        const char* nombre;
        // Where the database and the send folders are reached now.
        std::function<void(QString& bd, QString& exportacion, QString& historico)> mover;
        std::function<void()> deshacer;
    };
    const QString movida = carpeta.file(QStringLiteral("movida"));
    const QString montaje = carpeta.file(QStringLiteral("montaje"));
    const QString original = carpeta.path();
    const auto moverCarpeta = [](const QString& de, const QString& a) {
        QDir().mkpath(QFileInfo(a).absolutePath());
        return QDir().rename(de, a);
    };
    const Caso casos[] = {
        {"the installation moved",
         [&](QString& bd, QString& e, QString& h) {
             for (const char* c : {"datos", "export", "historico"})
                 ASSERT_TRUE(moverCarpeta(QDir(original).filePath(QLatin1String(c)), QDir(movida).filePath(QLatin1String(c))));
             bd = QDir(movida).filePath(QStringLiteral("datos/") + QFileInfo(rutaBD).fileName());
             e = QDir(movida).filePath(QStringLiteral("export"));
             h = QDir(movida).filePath(QStringLiteral("historico"));
         },
         [&] {
             for (const char* c : {"datos", "export", "historico"})
                 ASSERT_TRUE(moverCarpeta(QDir(movida).filePath(QLatin1String(c)), QDir(original).filePath(QLatin1String(c))));
         }},
        {"the database moved alone, with what lies beside it",
         [&](QString& bd, QString&, QString&) {
             ASSERT_TRUE(moverCarpeta(carpetaBD(), QDir(movida).filePath(QStringLiteral("otra"))));
             bd = QDir(movida).filePath(QStringLiteral("otra/") + QFileInfo(rutaBD).fileName());
         },
         [&] { ASSERT_TRUE(moverCarpeta(QDir(movida).filePath(QStringLiteral("otra")), carpetaBD())); }},
        {"its folder mounted a second time elsewhere",
         [&](QString& bd, QString& e, QString& h) {
             const QString datos = QDir(montaje).filePath(QStringLiteral("datos"));
             ASSERT_TRUE(QDir().mkpath(datos));
             for (const QString& n : entradas(carpetaBD()))
                 ASSERT_EQ(::link(QFile::encodeName(QDir(carpetaBD()).filePath(n)).constData(),
                                  QFile::encodeName(QDir(datos).filePath(n)).constData()),
                           0);
             e = QDir(montaje).filePath(QStringLiteral("export"));
             h = QDir(montaje).filePath(QStringLiteral("historico"));
             ASSERT_TRUE(QFile::link(carpetaExport, e));
             ASSERT_TRUE(QFile::link(carpetaHist, h));
             bd = QDir(datos).filePath(QFileInfo(rutaBD).fileName());
         },
         [&] { ASSERT_TRUE(QDir(montaje).removeRecursively()); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("registrado"));
        ASSERT_TRUE(gobjConexion->closeConnection());
        QString bd = rutaBD;
        QString exportacion = carpetaExport;
        QString historico = carpetaHist;
        c.mover(bd, exportacion, historico);
        usar(bd, exportacion, historico);

        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_EQ(shown().size(), 1);
        EXPECT_TRUE(shown().at(0).text.startsWith(QStringLiteral("Se completó"))) << shown().at(0).text.toStdString();
        EXPECT_EQ(conElEnvio(exportacion), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(temporales(exportacion), QStringList());
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(QDir(historico).filePath(QStringLiteral("hist160326.csb"))));

        ASSERT_TRUE(gobjConexion->closeConnection());
        c.deshacer();
        usar(rutaBD, carpetaExport, carpetaHist);
    }
}

// Reached by another path (its folders mounted a second time) by a user
// who may not give the send file its name: left pending, then finished once
// by the user who may, through the first path.
TEST_F(RecuperacionOtrasBases, ASendLeftPendingThroughAnotherPathForARightLackedIsFinishedOnceThroughTheFirst)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString montaje = carpeta.file(QStringLiteral("montaje"));
    const QString datos = QDir(montaje).filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkpath(datos));
    for (const QString& n : entradas(carpetaBD()))
        ASSERT_EQ(::link(QFile::encodeName(QDir(carpetaBD()).filePath(n)).constData(),
                         QFile::encodeName(QDir(datos).filePath(n)).constData()),
                  0);
    const QString e = QDir(montaje).filePath(QStringLiteral("export"));
    const QString h = QDir(montaje).filePath(QStringLiteral("historico"));
    ASSERT_TRUE(QFile::link(carpetaExport, e));
    ASSERT_TRUE(QFile::link(carpetaHist, h));
    usar(QDir(datos).filePath(QFileInfo(rutaBD).fileName()), e, h);
    FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
        if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist")))
            return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
        errno = EPERM;
        return -1;
    });
    FicheroEnvioTemporal::fijarEnlazar([](const char*, const char*) {
        errno = EPERM;
        return -1;
    });
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarEnlazar(nullptr);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.startsWith(QStringLiteral("No se pudo completar ni comprobar ahora")))
        << shown().at(0).text.toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 1);

    ASSERT_TRUE(gobjConexion->closeConnection());
    usar(rutaBD, carpetaExport, carpetaHist);
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown().at(1).text.startsWith(QStringLiteral("Se completó"))) << shown().at(1).text.toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"))));
    EXPECT_EQ(enCurso(), 0);
    ASSERT_TRUE(QDir(montaje).removeRecursively());
}

TEST_F(RecuperacionOtrasBases, ASendMarkedWhileTheInstallationWasMovedKeepsItsMarkWithItsCopy)
{
    ASSERT_TRUE(matadaEn("registrado"));
    const QString copia = copiaRegistrada();
    // Moved; the send folder refuses the name there, and it is moved back.
    const QString movida = carpeta.file(QStringLiteral("movida"));
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(QDir().mkpath(movida));
    for (const char* c : {"datos", "export", "historico"})
        ASSERT_TRUE(QDir().rename(carpeta.file(QLatin1String(c)), QDir(movida).filePath(QLatin1String(c))));
    usar(QDir(movida).filePath(QStringLiteral("datos/") + QFileInfo(rutaBD).fileName()),
         QDir(movida).filePath(QStringLiteral("export")), QDir(movida).filePath(QStringLiteral("historico")));
    FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
        if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist")))
            return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
        errno = EROFS;
        return -1;
    });
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    ASSERT_EQ(hecho.sinFichero.size(), 1);
    ASSERT_TRUE(gobjConexion->closeConnection());
    for (const char* c : {"datos", "export", "historico"})
        ASSERT_TRUE(QDir().rename(QDir(movida).filePath(QLatin1String(c)), carpeta.file(QLatin1String(c))));
    usar(rutaBD, carpetaExport, carpetaHist);
    // Its history row has its mark where the list looks for it.
    EXPECT_TRUE(QFileInfo::exists(copia));
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
}

TEST_F(RecuperacionOtrasBases, AnotherWorkstationsExportAtWorkIsLeftToItWhateverTheClocksSay)
{
    // Neither side has file locks; the other workstation's export stands
    // with its send recorded, and will be refused the send file's name.
    ArchivosEnvio::fijarBloquear(&sinCerrojos);
    const QString seguir = carpeta.file(QStringLiteral("seguir"));
    QProcess* otra = detenidaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_ESPERAR"), seguir},
                                               {QStringLiteral("ZVI_EXPORTAR_MAQUINA"), QStringLiteral("otro puesto")},
                                               {QStringLiteral("ZVI_EXPORTAR_SIN_CERROJOS"), QStringLiteral("1")},
                                               {QStringLiteral("ZVI_EXPORTAR_SIN_PERMISO"), QStringLiteral("1")}});
    ASSERT_NE(otra, nullptr);
    // Its clock is an hour and more behind this one: what it wrote looks old.
    for (const QString& c : {carpetaBD(), carpetaExport, carpetaHist})
        for (const QString& n : entradas(c)) {
            QFile f(QDir(c).filePath(n));
            if (n.endsWith(QLatin1String(".envio")) && f.open(QIODevice::Append)) {
                // As a record of another machine says who wrote it.
                f.write("\n{\"proceso\":{\"maquina\":\"otro puesto\"}}\n");
                f.close();
            }
            if (f.open(QIODevice::ReadWrite))
                f.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime);
        }

    MsgBox::setStrict(false);
    CExportImport::completarEnviosPendientes();
    QFile marca(seguir);
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();
    ASSERT_TRUE(otra->waitForFinished(60000));

    // The send is in a send file exactly when it is recorded as sent.
    const qint64 enviadas = contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)");
    EXPECT_EQ(conElEnvio(carpetaExport).size(), enviadas == 2 ? 1 : 0) << enviadas;
}

TEST_F(RecuperacionOtrasBases, ACopysRecoveryNeitherMarksNorLeavesAnythingInTheOriginalsFolders)
{
    struct Caso {
        const char* nombre;
        const char* paso;
        bool carpetasPropias; // the copy has its own send folders, copied with it
    };
    const Caso casos[] = {
        {"a send that had its name, the send folders shared", "nombrado", false},
        {"a send killed before its commit, the folders copied", "transaccion", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(c.paso));
        const QString copia = carpeta.file(QStringLiteral("copia-") + QLatin1String(c.paso));
        ASSERT_TRUE(copiarInstalacion(copia));
        const QString exportacion = c.carpetasPropias ? QDir(copia).filePath(QStringLiteral("export")) : carpetaExport;
        const QString historico = c.carpetasPropias ? QDir(copia).filePath(QStringLiteral("historico")) : carpetaHist;
        const QStringList antes = entradas(carpetaExport) + entradas(carpetaHist);
        usar(QDir(copia).filePath(QStringLiteral("datos/") + QFileInfo(rutaBD).fileName()), exportacion, historico);

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        // Nothing of the original's folders changes.
        EXPECT_EQ(entradas(carpetaExport) + entradas(carpetaHist), antes);
        // What it says is true of the send: it had its send file.
        EXPECT_FALSE(hecho.texto().contains(QStringLiteral("no tiene fichero de envío"))) << hecho.texto().toStdString();
        // No history copy of the copy's folder lacks its row.
        cadaCopiaConSuFila(historico);
        usar(rutaBD, carpetaExport, carpetaHist);
    }
}

TEST_F(RecuperacionOtrasBases, ADatabaseCopiedToAnotherFolderNeverMakesASecondSendFileWhicheverRunsFirst)
{
    for (const bool copiaPrimero : {false, true}) {
        SCOPED_TRACE(copiaPrimero ? "the copy runs first" : "the original runs first");
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        // The database's folder copied as it stands; the send folders shared.
        QTemporaryDir otra;
        ASSERT_TRUE(otra.isValid());
        ASSERT_TRUE(copiarCarpeta(carpetaBD(), otra.path()));
        const QString copiaBD = QDir(otra.path()).filePath(QFileInfo(rutaBD).fileName());
        const auto exportarEn = [this](const QString& bd, const QString& remesas) {
            QProcess* p = arrancar("ninguno", {{QStringLiteral("ZVI_EXPORTAR_BD"), bd},
                                               {QStringLiteral("ZVI_EXPORTAR_REMESAS"), remesas}});
            return p && p->waitForFinished(60000);
        };
        ASSERT_TRUE(exportarEn(copiaPrimero ? copiaBD : rutaBD, QStringLiteral("12~")));
        ASSERT_LE(conElEnvio(carpetaExport).size(), 1);
        ASSERT_TRUE(exportarEn(copiaPrimero ? rutaBD : copiaBD, QStringLiteral("13~")));
        // Finished by the database that recorded it, marked in the copy.
        EXPECT_EQ(conElEnvio(carpetaExport).size(), 1) << visibles(carpetaExport).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 2);
        EXPECT_EQ(enCurso(), 0);
        auto copia = BaseDatos::abrir(copiaBD, clave());
        EXPECT_EQ(copia->consulta(QStringLiteral("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'marcado'"))
                      .value(0)
                      .toLongLong(),
                  1);
    }
}

// The box of the original's send in a copy says to check with the bank,
// and where its history copy is.
TEST_F(RecuperacionOtrasBases, ACopysBoxSaysToCheckWithTheBankAndWhereTheHistoryCopyIs)
{
    ASSERT_TRUE(matadaEn("copia"));
    const QString copia = copiaRegistrada();
    ASSERT_TRUE(QFileInfo::exists(copia));
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString otra = carpeta.file(QStringLiteral("otra.mcr"));
    ASSERT_TRUE(QFile::copy(rutaBD, otra));
    usar(otra, carpetaExport, carpetaHist);
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    ASSERT_EQ(hecho.deOtraBase.size(), 1) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.texto().contains(QStringLiteral("compruebe con el banco si llegó"))) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.texto().endsWith(QStringLiteral(" La copia del histórico está en %1.").arg(copia)))
        << hecho.texto().toStdString();
}

// A copy of the whole installation that logs on first, while the send's
// history copy still has its temporary name: its box says where its own
// installation's history copy is, and so does its history list.
TEST_F(RecuperacionOtrasBases, ACopyThatLogsOnFirstIsToldWhereItsOwnHistoryCopyIs)
{
    ASSERT_TRUE(matadaEn("registrado"));
    const QString registrada = copiaRegistrada();
    const QString temporal =
        gdbDatos->consulta(QStringLiteral("SELECT TemporalCopia FROM EnviosEnCurso")).value(0).toString();
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString copia = carpeta.file(QStringLiteral("copia"));
    ASSERT_TRUE(copiarInstalacion(copia));
    const QString historico = QDir(copia).filePath(QStringLiteral("historico"));
    usar(QDir(copia).filePath(QStringLiteral("datos/") + QFileInfo(rutaBD).fileName()),
         QDir(copia).filePath(QStringLiteral("export")), historico);
    const QString suya = QDir(historico).filePath(QFileInfo(temporal).fileName());

    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    ASSERT_EQ(hecho.deOtraBase.size(), 1) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.texto().endsWith(QStringLiteral(" La copia del histórico está en %1.").arg(suya)))
        << hecho.texto().toStdString();
    // The orange entry of its list opens that file.
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(registrada));
    EXPECT_EQ(CHistoricosCtrl::rutaActual(registrada), suya);
    usar(rutaBD, carpetaExport, carpetaHist);
}

} // namespace
