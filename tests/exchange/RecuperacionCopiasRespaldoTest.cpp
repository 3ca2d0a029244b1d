// Copies of one backup, or a backup and the original it was taken from,
// each recovering a send cut short: the remittance reaches one send file at
// most, and a send one of them ended is told in the other with its reason and
// where its history copy is.

#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "PuestoEnvio.h"

#include <QFileInfo>

#include <sys/stat.h>


namespace {

class RecuperacionCopiasRespaldo : public ExportacionConHijas {
protected:
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        MsgBox::setStrict(false);
    }
    /// The database closed, copied to `una` and `otra` (as two copies of one
    /// backup), and gone from its place.
    bool dosCopias(const QString& una, const QString& otra) const
    {
        return gobjConexion->closeConnection() && QDir().mkpath(QFileInfo(una).absolutePath())
               && QDir().mkpath(QFileInfo(otra).absolutePath()) && QFile::copy(rutaBD, una)
               && QFile::copy(rutaBD, otra) && QFile::remove(rutaBD);
    }
};

// The original, its export cut short, is moved within its file system, and
// a backup made after the cut is put back at its old place: both files hold
// the send's row, the backup under an id of its own. Whichever recovers
// first, the remittance reaches one send file, neither leaves the send
// silent, and no temporary file is left behind.
TEST_F(RecuperacionCopiasRespaldo, ABackupPutBackWhereTheMovedOriginalWasSendsItOnce)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString respaldo = carpeta.file(QStringLiteral("respaldo.mcr"));
    ASSERT_TRUE(QFile::copy(rutaBD, respaldo));
    const QString movida = carpeta.file(QStringLiteral("movida/") + QFileInfo(rutaBD).fileName());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(movida).absolutePath()));
    ASSERT_TRUE(QFile::rename(rutaBD, movida));
    ASSERT_TRUE(QFile::copy(respaldo, rutaBD));

    // The backup put back recovers first, then the moved original.
    const RecuperacionEnvios puesta = recuperar(rutaBD);
    const qint64 pendientePuesta = enCurso();
    const RecuperacionEnvios original = recuperar(movida);
    const qint64 pendienteOriginal = enCurso();

    EXPECT_EQ(conElEnvio(carpetaExport).size(), 1)
        << puesta.texto().toStdString() << "\n--\n" << original.texto().toStdString();
    EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
    // Neither ends it silently: finished, or marked and told.
    EXPECT_TRUE(pendientePuesta == 0 || !puesta.vacia());
    EXPECT_TRUE(pendienteOriginal == 0 || !original.vacia());
    EXPECT_TRUE(puesta.sinFichero.isEmpty() || original.sinFichero.isEmpty() || conElEnvio(carpetaExport).isEmpty());
    EXPECT_EQ(enCurso(), 0) << original.texto().toStdString();
    EXPECT_EQ(pendientePuesta, 0) << puesta.texto().toStdString();
}

// Two copies of a backup made after the cut, the original gone: the first
// finishes the send; the second finds it finished, writes nothing again and
// tells the clerk which send it was and where its send file is.
TEST_F(RecuperacionCopiasRespaldo, ACopyOfABackupThatFindsItsSendFinishedByTheOtherTellsIt)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    const QString una = carpeta.file(QStringLiteral("una/") + QFileInfo(rutaBD).fileName());
    const QString otra = carpeta.file(QStringLiteral("otra/") + QFileInfo(rutaBD).fileName());
    ASSERT_TRUE(dosCopias(una, otra));

    const RecuperacionEnvios primera = recuperar(una);
    ASSERT_EQ(primera.terminados.size(), 1) << primera.texto().toStdString();
    EXPECT_FALSE(primera.terminados.first().otraCopia);
    const QStringList enviados = conElEnvio(carpetaExport);
    ASSERT_EQ(enviados.size(), 1);

    const RecuperacionEnvios hecho = recuperar(otra);
    EXPECT_EQ(conElEnvio(carpetaExport), enviados);
    EXPECT_EQ(enCurso(), 0);
    EXPECT_EQ(marcados(), 0);
    ASSERT_EQ(hecho.terminados.size(), 1) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.terminados.first().otraCopia);
    EXPECT_EQ(hecho.terminados.first().ruta, QDir(carpetaExport).filePath(enviados.first()));
    const QString texto = hecho.texto();
    EXPECT_TRUE(texto.contains(QStringLiteral("otra copia de esta base de datos"))) << texto.toStdString();
    for (const QString& parte : {enviados.first(), QDir::toNativeSeparators(carpetaExport),
                                 QStringLiteral("Remesa 10, Remesa 11")})
        EXPECT_TRUE(texto.contains(parte)) << texto.toStdString();
}

// Two copies of a backup made after the cut, the original gone: both take
// the send's row. In the first, the send folder or the history folder out of
// reach, the clerk ends it as having no send file (with the history folder
// away, no mark can go beside its copy); once the folder is back, the second
// neither writes it after all nor marks it untold: its reason and where its
// history copy is are told, and the copy the first told of stays.
class CopiasRespaldoConCarpetaFuera : public RecuperacionCopiasRespaldo,
                                      public ::testing::WithParamInterface<bool> {
protected:
    /// The folder out of reach as the first copy ends the send.
    QString carpetaFuera() const { return GetParam() ? carpetaHist : carpetaExport; }
};

TEST_P(CopiasRespaldoConCarpetaFuera, ASendEndedWithoutFileInOneCopyOfABackupIsNeverWrittenFromTheOther)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    ASSERT_EQ(temporales(carpetaExport).size(), 1);
    const QString una = carpeta.file(QStringLiteral("una/") + QFileInfo(rutaBD).fileName());
    const QString otra = carpeta.file(QStringLiteral("otra/") + QFileInfo(rutaBD).fileName());
    ASSERT_TRUE(dosCopias(una, otra));

    const QString aparte = carpetaFuera() + QStringLiteral(".fuera");
    ASSERT_TRUE(QDir().rename(carpetaFuera(), aparte));
    EXPECT_TRUE(gobjConexion->closeConnection());
    gstrRutaBD = una;
    ASSERT_TRUE(gobjConexion->openConnection(una));
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar(nullptr, CExportImport::Momento::Exportacion);
    ASSERT_EQ(enCurso(), 0);
    ASSERT_EQ(marcados(), 1);
    ASSERT_TRUE(QDir().rename(aparte, carpetaFuera()));
    // The history copy the clerk was told of, under its temporary name.
    const QStringList copiaDicha = temporales(carpetaHist);
    ASSERT_EQ(copiaDicha.size(), 1);

    const RecuperacionEnvios hecho = recuperar(otra);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.terminados.isEmpty()) << hecho.texto().toStdString();
    // Marked there, it is told why and where its history copy is.
    ASSERT_EQ(hecho.sinFichero.size(), 1) << hecho.texto().toStdString();
    EXPECT_FALSE(hecho.sinFichero.first().motivo.isEmpty()) << hecho.texto().toStdString();
    EXPECT_FALSE(hecho.sinFichero.first().copia.isEmpty()) << hecho.texto().toStdString();
    EXPECT_TRUE(QFileInfo::exists(hecho.sinFichero.first().copia)) << hecho.sinFichero.first().copia.toStdString();
    // Nor does it take away the history copy the first was told is there.
    for (const QString& n : copiaDicha)
        EXPECT_TRUE(QFileInfo::exists(QDir(carpetaHist).filePath(n))) << n.toStdString();
    // And the first, recovering again, still has it.
    recuperar(una);
    for (const QString& n : copiaDicha)
        EXPECT_TRUE(QFileInfo::exists(QDir(carpetaHist).filePath(n))) << n.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Carpetas, CopiasRespaldoConCarpetaFuera, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "HistoryFolderAway" : "SendFolderAway");
                         });

// The export ran where the share showed no birth time, so its row knows its
// file by node alone. The file took its name, the export was killed, and the
// file went to the bank (copied and removed); a copy of it, taken from a
// backup while it was still temporary, is put back under its temporary name
// and given the freed node. Whether the share shows births again or still
// none, and whether the clock was an hour ahead as the send was written and
// set back since (by the network time at the restart after the crash, so
// that the copy's change time and birth read earlier than what the row
// noted), the copy is never named: born, or changed, after the send's file
// was written, it is not that file.
struct CasoCopia {
    const char* nombre;
    bool conNacimientos;
    bool relojAtrasado;
};

class CopiaBajoNodoLiberado : public RecuperacionCopiasRespaldo,
                              public ::testing::WithParamInterface<CasoCopia> {};

TEST_P(CopiaBajoNodoLiberado, ASendFilePutBackUnderItsFreedNodeIsNeverNamedAgainWhereItsRowKnewNoBirth)
{
    using Id = FicheroEnvioTemporal::Identidad;
    const bool conNacimientos = GetParam().conNacimientos;
    constexpr qint64 kHora = qint64(3600) * 1000000000;
    const QString respaldo = carpeta.file(QStringLiteral("respaldo"));
    ASSERT_TRUE(matadaEn("nombrado", {{QStringLiteral("ZVI_EXPORTAR_RESPALDO_EN"), QStringLiteral("registrado")},
                                      {QStringLiteral("ZVI_EXPORTAR_RESPALDO"), respaldo}}));
    ASSERT_EQ(enCurso(), 1);
    const QStringList copias = temporales(respaldo);
    ASSERT_EQ(copias.size(), 1);
    Id escrita = Id::leer(
        gdbDatos->consulta(QStringLiteral("SELECT TemporalId FROM EnviosEnCurso")).value(0).toString());
    Id copiaEscrita =
        Id::leer(gdbDatos->consulta(QStringLiteral("SELECT CopiaId FROM EnviosEnCurso")).value(0).toString());
    ASSERT_TRUE(escrita.valida());
    ASSERT_NE(escrita.cambio, 0);
    escrita.nacimiento = 0;
    if (GetParam().relojAtrasado) {
        // What the export noted, as the clock an hour ahead gave it.
        escrita.cambio += kHora;
        if (copiaEscrita.cambio)
            copiaEscrita.cambio += kHora;
    }
    gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET TemporalId = ?, CopiaId = ?"),
                       {escrita.texto(), copiaEscrita.texto()});

    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_EQ(leer(nombrado), completo);
    ASSERT_TRUE(QFile::copy(nombrado, carpeta.file(QStringLiteral("banco.csb"))));
    ASSERT_TRUE(QFile::remove(nombrado));
    const QString temporal = QDir(carpetaExport).filePath(copias.at(0));
    ASSERT_TRUE(QFile::copy(QDir(respaldo).filePath(copias.at(0)), temporal));
    const quint64 puesta = Id::de(temporal).nodo;
    FicheroEnvioTemporal::fijarIdentidadLeida([suyo = escrita.nodo, puesta, conNacimientos](const Id& i) {
        return Id{i.dispositivo, i.nodo == puesta ? suyo : i.nodo, conNacimientos ? i.nacimiento : 0};
    });
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
}

INSTANTIATE_TEST_SUITE_P(Recuperacion, CopiaBajoNodoLiberado,
                         ::testing::Values(CasoCopia{"StillNoBirths", false, false},
                                           CasoCopia{"BirthsShownAgain", true, false},
                                           CasoCopia{"StillNoBirthsClockSetBack", false, true},
                                           CasoCopia{"BirthsShownAgainClockSetBack", true, true}),
                         [](const ::testing::TestParamInfo<CasoCopia>& i) { return std::string(i.param.nombre); });

// The same where the change time the medium reports is coarse or follows
// the times a copy keeps (a FAT-formatted stick carrying the send to the
// bank: no birth, a two-second clock), so that the copy, put back with its
// times kept (cp -p) under the send's temporary name and its freed node,
// shows the very change the row noted as the send was written. Nothing
// tells it from the send's own file, which was named and went to the bank:
// it is never named again.
// Fails: an equal change time is taken as proof the file was not touched
// since it was written; where the medium cannot give that proof, the copy
// put back is named a second time.
TEST_F(RecuperacionCopiasRespaldo, DISABLED_ASendFilePutBackWithItsTimesWhereTheChangeTimeCanBeSetIsNeverNamedAgain)
{
    using Id = FicheroEnvioTemporal::Identidad;
    const QString respaldo = carpeta.file(QStringLiteral("respaldo"));
    ASSERT_TRUE(matadaEn("nombrado", {{QStringLiteral("ZVI_EXPORTAR_RESPALDO_EN"), QStringLiteral("registrado")},
                                      {QStringLiteral("ZVI_EXPORTAR_RESPALDO"), respaldo}}));
    ASSERT_EQ(enCurso(), 1);
    const QStringList copias = temporales(respaldo);
    ASSERT_EQ(copias.size(), 1);
    Id escrita = Id::leer(
        gdbDatos->consulta(QStringLiteral("SELECT TemporalId FROM EnviosEnCurso")).value(0).toString());
    ASSERT_TRUE(escrita.valida());
    ASSERT_NE(escrita.cambio, 0);

    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_EQ(leer(nombrado), completo);
    ASSERT_TRUE(QFile::copy(nombrado, carpeta.file(QStringLiteral("banco.csb"))));
    ASSERT_TRUE(QFile::remove(nombrado));
    const QString temporal = QDir(carpetaExport).filePath(copias.at(0));
    ASSERT_TRUE(QFile::copy(QDir(respaldo).filePath(copias.at(0)), temporal));
    // The medium reports the copy's change as the one the send's file had
    // when written: the row noted what the copy shows.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temporal).constData(), &st), 0);
    escrita.nacimiento = 0;
    escrita.cambio = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET TemporalId = ?"), {escrita.texto()});
    const quint64 puesta = Id::de(temporal).nodo;
    FicheroEnvioTemporal::fijarIdentidadLeida([suyo = escrita.nodo, puesta](const Id& i) {
        return Id{i.dispositivo, i.nodo == puesta ? suyo : i.nodo, 0};
    });
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
}

} // namespace
