// Two database files that exist at once never keep one id: two copies of a
// backup whose original is gone, the original moved and its old folder put
// back, a copy first opened while the original's folder was away. Each file
// that is not the very file its id was last known by takes an id of its
// own, keeping its sends; so neither's clean-up removes the other's
// temporary files, and each finishes its own send.
// The killed exports run in child processes (ExportacionHija, beside the
// kill tests), stopped at one step of their completion.

#include "ExportacionHijasFixture.h"
#include "PuestoEnvio.h"

#include <QFileInfo>

#include <functional>

namespace {

class RecuperacionUnId : public ExportacionConHijas {
protected:
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        MsgBox::setStrict(false);
    }
    QString carpetaBD() const { return QFileInfo(rutaBD).absolutePath(); }
    static QString id() { return gdbDatos->consulta(QStringLiteral("SELECT IdBD FROM LugarBD")).value(0).toString(); }
    /// The id the database at `ruta` holds after its recovery.
    QString idDe(const QString& ruta)
    {
        recuperar(ruta);
        return id();
    }
};

/// How the second file came to be beside the first, each leaving two files
/// that exist at once with the id the original had: the paths of the two.
struct DosFicheros {
    const char* nombre;
    std::function<std::pair<QString, QString>(const QString& respaldo)> hacer;
};

TEST_F(RecuperacionUnId, TwoFilesThatExistAtOnceNeverKeepOneId)
{
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    const QString carpetaOriginal = QFileInfo(rutaBD).absolutePath();
    const QString nombre = QFileInfo(rutaBD).fileName();
    QString original;

    const DosFicheros casos[] = {
        {"two copies of a backup whose original is gone",
         [&](const QString& r) {
             EXPECT_TRUE(QFile::remove(rutaBD));
             const QString una = carpeta.file(QStringLiteral("una/") + nombre);
             const QString otra = carpeta.file(QStringLiteral("otra/") + nombre);
             EXPECT_TRUE(QDir().mkpath(QFileInfo(una).absolutePath()) && QDir().mkpath(QFileInfo(otra).absolutePath()));
             EXPECT_TRUE(QFile::copy(r, una) && QFile::copy(r, otra));
             return std::pair{una, otra};
         }},
        {"moved within its file system, its old place put back from the backup",
         [&](const QString& r) {
             const QString movida = carpeta.file(QStringLiteral("movida/") + nombre);
             EXPECT_TRUE(QDir().mkpath(QFileInfo(movida).absolutePath()));
             EXPECT_TRUE(QFile::rename(rutaBD, movida));
             EXPECT_EQ(idDe(movida), original);
             EXPECT_TRUE(gobjConexion->closeConnection());
             EXPECT_TRUE(QFile::copy(r, rutaBD));
             return std::pair{movida, rutaBD};
         }},
        {"a copy opened first while the original's folder was away",
         [&](const QString& r) {
             const QString copia = carpeta.file(QStringLiteral("copia/") + nombre);
             EXPECT_TRUE(QDir().mkpath(QFileInfo(copia).absolutePath()));
             EXPECT_TRUE(QFile::copy(r, copia));
             const QString aparte = carpeta.file(QStringLiteral("aparte"));
             EXPECT_TRUE(QDir().rename(carpetaOriginal, aparte));
             idDe(copia);
             EXPECT_TRUE(gobjConexion->closeConnection());
             EXPECT_TRUE(QDir().rename(aparte, carpetaOriginal));
             return std::pair{rutaBD, copia};
         }},
    };
    for (const DosFicheros& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A backup of the database as it is now, its place noted.
        original = idDe(rutaBD);
        ASSERT_FALSE(original.isEmpty());
        ASSERT_TRUE(gobjConexion->closeConnection());
        const QString respaldo = carpeta.file(QStringLiteral("respaldo.mcr"));
        QFile::remove(respaldo);
        ASSERT_TRUE(QFile::copy(rutaBD, respaldo));
        const auto [una, otra] = caso.hacer(respaldo);
        const QString idUna = idDe(una);
        const QString idOtra = idDe(otra);
        EXPECT_NE(idUna, idOtra);
        // Each keeps its own, turn after turn.
        EXPECT_EQ(idDe(una), idUna);
        EXPECT_EQ(idDe(otra), idOtra);

        // A database at the original's place again, for the next case.
        ASSERT_TRUE(gobjConexion->closeConnection());
        for (const QString& f : {una, otra})
            if (f != rutaBD)
                QFile::remove(f);
        QFile::remove(rutaBD);
        ASSERT_TRUE(QFile::copy(respaldo, rutaBD));
        gstrRutaBD = rutaBD;
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    }
}

// The original exports while a copy of it, opened first with the original's
// folder away, took its place: the copy's clean-up leaves the original's
// temporary send file, and the original finishes its send.
TEST_F(RecuperacionUnId, ACopyThatTookTheOriginalsPlaceForAMomentNeverRemovesItsSendFile)
{
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    vaciar();
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString copia = carpeta.file(QStringLiteral("copia/ZVI.mcr"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copia).absolutePath()));
    ASSERT_TRUE(QFile::copy(rutaBD, copia));
    const QString aparte = carpeta.file(QStringLiteral("aparte"));
    ASSERT_TRUE(QDir().rename(carpetaBD(), aparte));
    EXPECT_TRUE(recuperar(copia).vacia());
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(QDir().rename(aparte, carpetaBD()));
    gstrRutaBD = rutaBD;
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));

    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    const QStringList antes = entradas(carpetaExport) + entradas(carpetaHist);
    // The copy runs its recovery and exports another remittance.
    recuperar(copia);
    EXPECT_EQ(entradas(carpetaExport) + entradas(carpetaHist), antes);

    const RecuperacionEnvios hecho = recuperar(rutaBD);
    EXPECT_EQ(hecho.terminados.size(), 1) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.sinFichero.isEmpty()) << hecho.texto().toStdString();
    EXPECT_EQ(leer(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))), completo);
    EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
}

// A file that takes an id of its own this way keeps its sends: the send of
// the original it stands for, cut short, is finished from it.
TEST_F(RecuperacionUnId, ABackupPutBackWhereTheOriginalWasGoneFinishesItsSend)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    const QString idAntes = id();
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString respaldo = carpeta.file(QStringLiteral("respaldo.mcr"));
    ASSERT_TRUE(QFile::copy(rutaBD, respaldo));
    ASSERT_TRUE(QFile::remove(rutaBD));
    ASSERT_TRUE(QFile::copy(respaldo, rutaBD));

    const RecuperacionEnvios hecho = recuperar(rutaBD);
    EXPECT_EQ(hecho.terminados.size(), 1) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.deOtraBase.isEmpty()) << hecho.texto().toStdString();
    EXPECT_EQ(enCurso(), 0);
    EXPECT_NE(id(), idAntes);
    EXPECT_EQ(leer(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))), completo);
    EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
}

} // namespace
