// Random kills of a child export at each step of its send, and between the
// kill and the recovery the database's own upkeep or a move of the whole
// installation (on one file system, or to another one: every file copied to
// a new node, nothing left at the old paths), or a folder of the send not
// the one it wrote in (made again empty at its path, or away) until it is
// put back. Whatever happened: no send file twice, every history row with
// its send file or its mark, every send finished or marked, nothing left
// behind that the database can call its own, nothing pending or changed
// without a box.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "MantenimientoBD.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

#include <iterator>

namespace {

class RecuperacionMatadaMantenimiento : public ExportacionConHijas {
protected:
    enum class Entre { Nada, Compactacion, CompactacionSalida, Mudanza, MudanzaOtroSistema, EnvioRehecha, HistoricoFuera };

    /// Opens the database of the installation under `raiz` as the run's.
    void abrirEn(const QString& raiz)
    {
        ASSERT_TRUE(gobjConexion->closeConnection());
        gstrRutaBD = QDir(raiz).filePath(QStringLiteral("datos/") + QFileInfo(rutaBD).fileName());
        ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
        gstrDirExportacion = QDir(raiz).filePath(QStringLiteral("export"));
        gstrDirHistorico = QDir(raiz).filePath(QStringLiteral("historico"));
    }
    /// Moves the installation's three folders from `de` to `a`: renamed, or
    /// copied file by file and the originals removed.
    static void mover(const QString& de, const QString& a, bool copiando)
    {
        ASSERT_TRUE(QDir().mkpath(a));
        for (const char* n : {"datos", "export", "historico"}) {
            const QString origen = QDir(de).filePath(QLatin1String(n));
            const QString destino = QDir(a).filePath(QLatin1String(n));
            if (!copiando) {
                ASSERT_TRUE(QDir().rename(origen, destino));
                continue;
            }
            ASSERT_TRUE(copiarCarpeta(origen, destino));
            ASSERT_TRUE(QDir(origen).removeRecursively());
        }
    }
    void entre(Entre e)
    {
        switch (e) {
        case Entre::Nada:
            break;
        case Entre::Compactacion:
            Tools::CompactarBD(QString());
            break;
        case Entre::CompactacionSalida:
            ASSERT_TRUE(gobjConexion->closeConnection());
            Tools::CompactarBDSalida();
            ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
            break;
        case Entre::Mudanza:
        case Entre::MudanzaOtroSistema:
            ASSERT_TRUE(gobjConexion->closeConnection());
            mover(carpeta.path(), movida(), e == Entre::MudanzaOtroSistema);
            abrirEn(movida());
            break;
        case Entre::EnvioRehecha:
            ASSERT_TRUE(QDir().rename(carpetaExport, fuera(carpetaExport)));
            ASSERT_TRUE(QDir().mkdir(carpetaExport));
            break;
        case Entre::HistoricoFuera:
            ASSERT_TRUE(QDir().rename(carpetaHist, fuera(carpetaHist)));
            break;
        }
    }
    /// A folder taken away or made again is put back, the one made again
    /// left as the recovery left it: empty.
    void reponer(Entre e)
    {
        if (e == Entre::EnvioRehecha) {
            EXPECT_EQ(entradas(carpetaExport), QStringList());
            ASSERT_TRUE(QDir(carpetaExport).removeRecursively());
            ASSERT_TRUE(QDir().rename(fuera(carpetaExport), carpetaExport));
        } else if (e == Entre::HistoricoFuera) {
            EXPECT_FALSE(QFileInfo::exists(carpetaHist));
            ASSERT_TRUE(QDir().rename(fuera(carpetaHist), carpetaHist));
        }
    }
    static QString fuera(const QString& c) { return c + QStringLiteral(".fuera"); }
    /// Back where the fixture has it, by a rename.
    void volver(Entre e)
    {
        if (e != Entre::Mudanza && e != Entre::MudanzaOtroSistema)
            return;
        ASSERT_TRUE(gobjConexion->closeConnection());
        mover(movida(), carpeta.path(), false);
        abrirEn(carpeta.path());
    }
    QString movida() const { return carpeta.file(QStringLiteral("movida")); }

    /// Where a path a row names is now, the installation under `raiz`: the
    /// rows keep the paths of where the installation was when they were
    /// written.
    QString ubicar(const QString& ruta, const QString& raiz) const
    {
        for (const QString& antes : {movida(), carpeta.path()})
            if (ruta.startsWith(antes + QLatin1Char('/')))
                return raiz + ruta.mid(antes.size());
        return ruta;
    }
    /// Every history row has its send file (the same bytes as its copy) or
    /// the journal's mark, and every history copy its row.
    void cadaFilaConSuEnvioOSuMarca(const QString& raiz) const
    {
        const QString exportacion = QDir(raiz).filePath(QStringLiteral("export"));
        const QString historico = QDir(raiz).filePath(QStringLiteral("historico"));
        QSet<QByteArray> envios;
        for (const QString& n : visibles(exportacion))
            envios.insert(QCryptographicHash::hash(leer(QDir(exportacion).filePath(n)), QCryptographicHash::Sha256));
        QStringList copias;
        for (Recordset h = gdbDatos->consulta(QStringLiteral("SELECT IdHistorico, Descripcion FROM Historicos"));
             !h.Eof(); h.MoveNext()) {
            const QString copia = ubicar(h.value(1).toString(), raiz);
            copias << QFileInfo(copia).fileName();
            SCOPED_TRACE(copia.toStdString());
            const qint64 marcas =
                gdbDatos
                    ->consulta(QStringLiteral("SELECT count(*) FROM EnviosEnCurso WHERE IdHistorico = ? AND Etapa = 'marcado'"),
                               {h.value(0)})
                    .value(0)
                    .toLongLong();
            if (marcas > 0)
                continue;
            ASSERT_TRUE(QFileInfo::exists(copia));
            EXPECT_TRUE(envios.contains(QCryptographicHash::hash(leer(copia), QCryptographicHash::Sha256)));
        }
        for (const QString& n : visibles(historico))
            EXPECT_TRUE(copias.contains(n)) << n.toStdString();
    }
};

TEST_F(RecuperacionMatadaMantenimiento, AnUpkeepOrAMoveBetweenAKillAndItsRecoveryLosesNothingAndSendsNothingTwice)
{
    const char* const pasos[] = {"escrito", "transaccion", "registrado", "copia", "nombrado"};
    const Entre entres[] = {Entre::Nada,       Entre::Compactacion,        Entre::CompactacionSalida, Entre::Mudanza,
                            Entre::MudanzaOtroSistema, Entre::EnvioRehecha, Entre::HistoricoFuera};
    const int nEntres = int(std::size(entres));
    const quint32 semilla = QRandomGenerator::global()->generate();
    SCOPED_TRACE(::testing::Message() << "seed " << semilla);
    QRandomGenerator azar(semilla);
    // Every step once with a random upkeep or move, and a few more at random.
    for (int vez = 0; vez < 10; ++vez) {
        const char* paso = vez < 5 ? pasos[vez] : pasos[azar.bounded(5)];
        const Entre e = entres[azar.bounded(nEntres)];
        SCOPED_TRACE(::testing::Message() << paso << ", between: " << int(e));
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        ASSERT_TRUE(matadaEn(paso));
        const qint64 marcadosAntes = marcados();
        entre(e);
        // Copied to another file system, the database cannot tell itself
        // from a copy of a backup and takes an id of its own: the temporary
        // files a kill before the commit left under its former id, which no
        // row names, may be another file's and stay where they are.
        const QStringList sinFila = e == Entre::MudanzaOtroSistema && enCurso() == 0
                                        ? temporales(gstrDirExportacion) + temporales(gstrDirHistorico)
                                        : QStringList();

        RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        if (e == Entre::EnvioRehecha || e == Entre::HistoricoFuera) {
            // Nothing is concluded there: what waits is told, nothing is
            // marked, and no send file is made in a folder made again.
            EXPECT_TRUE(enCurso() == 0 || !hecho.pendientes.isEmpty()) << hecho.texto().toStdString();
            EXPECT_EQ(marcados(), marcadosAntes) << hecho.texto().toStdString();
            reponer(e);
            hecho = CExportImport::completarEnviosPendientes();
        }
        // Nothing waits, nothing is left behind, and what changed was told.
        EXPECT_EQ(enCurso(), 0) << hecho.texto().toStdString();
        EXPECT_TRUE(hecho.deOtraBase.isEmpty()) << hecho.texto().toStdString();
        EXPECT_EQ(temporales(gstrDirExportacion) + temporales(gstrDirHistorico), sinFila);
        if (marcados() > marcadosAntes) {
            EXPECT_FALSE(hecho.sinFichero.isEmpty()) << hecho.texto().toStdString();
        }
        // A later export goes on as usual.
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(enCurso(), 0);

        // No send file twice, and no remittance sent twice.
        QSet<QByteArray> vistos;
        for (const QString& n : visibles(gstrDirExportacion)) {
            const QByteArray h =
                QCryptographicHash::hash(leer(QDir(gstrDirExportacion).filePath(n)), QCryptographicHash::Sha256);
            EXPECT_FALSE(vistos.contains(h)) << n.toStdString();
            vistos.insert(h);
        }
        EXPECT_LE(conElEnvio(gstrDirExportacion).size(), 1);
        EXPECT_EQ(contar("SELECT count(*) FROM (SELECT IdRemesa FROM Remesas_Historico GROUP BY IdRemesa "
                         "HAVING count(*) > 1)"),
                  0);
        cadaFilaConSuEnvioOSuMarca(e == Entre::Mudanza || e == Entre::MudanzaOtroSistema ? movida() : carpeta.path());
        EXPECT_EQ(temporales(gstrDirExportacion) + temporales(gstrDirHistorico), sinFila);
        volver(e);
    }
}

} // namespace
