// Where the send file and its history copy go, and what is asked first.

#include "EnvioFixture.h"
#include "CHistoricosCtrl.h"
#include "EnvioEnCursoPrueba.h"
#include "CarpetaPrograma.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "TablaTextos.h"

#include <cerrno>
#include <functional>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

namespace {

class ExportacionNombres : public EnvioTest {
protected:
    void TearDown() override
    {
        CExportImport::alPaso() = nullptr;
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        FicheroEnvioTemporal::fijarIntercambiar(nullptr);
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        EnvioTest::TearDown();
    }
    void SetUp() override
    {
        EnvioTest::SetUp();
        remesa(10, QStringLiteral("Remesa A"), QStringLiteral("ZVT"));
        cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"), QStringLiteral("ES45"));
        talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("123")});
    }
    static void crear(const QString& ruta, const QByteArray& bytes = "anterior")
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(ExportacionNombres, GeneratedNamesTakeTheFirstFreeNumberInEachFolder)
{
    crear(carpetaExport + QStringLiteral("/160326.csb"));
    crear(carpetaExport + QStringLiteral("/1603261.csb"));
    crear(carpetaHist + QStringLiteral("/hist160326.csb"));
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    EXPECT_EQ(ficheroExport, carpetaExport + QStringLiteral("/1603262.csb"));
    EXPECT_EQ(ficheroHist, carpetaHist + QStringLiteral("/hist1603261.csb"));
    EXPECT_EQ(controles.rutaExport, ficheroExport);
    EXPECT_EQ(controles.rutaHist, ficheroHist);
    EXPECT_EQ(leer(carpetaExport + QStringLiteral("/160326.csb")), QByteArray("anterior"));
    EXPECT_EQ(leer(carpetaHist + QStringLiteral("/hist160326.csb")), QByteArray("anterior"));
    // No temporary file is left beside them.
    EXPECT_EQ(entradas(carpetaExport),
              QStringList({"160326.csb", "1603261.csb", "1603262.csb"}));
    EXPECT_EQ(entradas(carpetaHist), QStringList({"hist160326.csb", "hist1603261.csb"}));

    // The next export of the day moves on.
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    EXPECT_EQ(ficheroExport, carpetaExport + QStringLiteral("/1603263.csb"));
    EXPECT_EQ(ficheroHist, carpetaHist + QStringLiteral("/hist1603262.csb"));
}

TEST_F(ExportacionNombres, TheSendFileAndItsCopyArePrivateToTheUser)
{
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    for (const QString& ruta : {ficheroExport, ficheroHist})
        EXPECT_EQ(QFileInfo(ruta).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser)
            << ruta.toStdString();
}

TEST_F(ExportacionNombres, MissingConfiguredFoldersFallBackToTheProgramFolderOnceWithABox)
{
    gstrDirExportacion = QStringLiteral("   ");
    gstrDirHistorico = carpeta.file(QStringLiteral("no-existe"));
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    const QString programa = QDir(Tools::strCarpetaPrograma()).absolutePath();
    EXPECT_EQ(ficheroExport, programa + QStringLiteral("/160326.csb"));
    EXPECT_EQ(ficheroHist, programa + QStringLiteral("/hist160326.csb"));
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(0).text,
              QStringLiteral("No se ha definido una ruta valida para la Exportación en el INI.\r\n"
                             "El fichero de exportación se generará en el directorio raiz de su aplicación.\r\n\r\n"
                             "Si desea modificar el directorio de destino de estos ficheros\r\n"
                             "consulte con su administrador o reinstale la aplicación."));
    EXPECT_EQ(shown().at(0).title, QStringLiteral("Talvenor"));
    EXPECT_EQ(shown().at(0).icon, vb::vbInformation);
    EXPECT_TRUE(shown().at(1).text.startsWith(
        QStringLiteral("No se ha definido una ruta valida para el Historico en el INI.\r\n"
                       "El fichero de historico se generará en el directorio raiz de su aplicación.\r\n\r\n")));
    EXPECT_FALSE(QFileInfo::exists(carpeta.file(QStringLiteral("no-existe"))));

    // The rest of the run uses the program folder without asking again.
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    EXPECT_EQ(ficheroExport, programa + QStringLiteral("/1603261.csb"));
    EXPECT_EQ(shown().size(), 2);
}

TEST_F(ExportacionNombres, AChosenFileThatExistsIsReplacedOnYesAndItsCopyGetsANumber)
{
    const QString elegido = carpeta.file(QStringLiteral("envio.csb"));
    crear(elegido);
    crear(carpetaHist + QStringLiteral("/envio.csb"));
    MsgBox::nextAnswer(vb::vbYes);
    ASSERT_TRUE(exportar(QStringLiteral("10~"), false, elegido, true).has_value());
    EXPECT_TRUE(cambiarNombre);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, QStringLiteral("El archivo \r\n") + elegido
                                      + QStringLiteral("\r\n ya existe.\r\n¿Desea sobreescribirlo?"));
    EXPECT_EQ(shown().at(0).title, QStringLiteral("Creacion de fichero"));
    EXPECT_EQ(shown().at(0).icon, vb::vbQuestion);
    EXPECT_EQ(ficheroExport, elegido);
    EXPECT_TRUE(leer(elegido).startsWith("1056B01"));
    // An earlier history copy is never replaced.
    EXPECT_EQ(ficheroHist, carpetaHist + QStringLiteral("/envio1.csb"));
    EXPECT_EQ(leer(carpetaHist + QStringLiteral("/envio.csb")), QByteArray("anterior"));
    EXPECT_EQ(leer(ficheroHist), leer(elegido));
}

TEST_F(ExportacionNombres, AChosenFileThatExistsKeptOnNoGivesAGeneratedName)
{
    const QString elegido = carpeta.file(QStringLiteral("envio.csb"));
    crear(elegido);
    MsgBox::nextAnswer(vb::vbNo);
    ASSERT_TRUE(exportar(QStringLiteral("10~"), false, elegido, true).has_value());
    EXPECT_FALSE(cambiarNombre);
    EXPECT_EQ(leer(elegido), QByteArray("anterior"));
    EXPECT_EQ(ficheroExport, carpetaExport + QStringLiteral("/160326.csb"));
    EXPECT_EQ(ficheroHist, carpetaHist + QStringLiteral("/hist160326.csb"));
}

TEST_F(ExportacionNombres, AChosenFileInAMissingFolderCreatesNothing)
{
    MsgBox::nextAnswer(vb::vbOK);
    const auto r = exportar(QStringLiteral("10~"), false, carpeta.file(QStringLiteral("falta/envio.csb")), true);
    EXPECT_FALSE(r.has_value());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, QStringLiteral("No existe el directorio de Exportación"));
    EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
    EXPECT_EQ(controles.progreso.last(), 1000);
    EXPECT_EQ(entradas(carpetaExport), QStringList());
    EXPECT_EQ(entradas(carpetaHist), QStringList());
    EXPECT_FALSE(QFileInfo::exists(carpeta.file(QStringLiteral("falta"))));
    EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);

    // The history folder is checked for a chosen name too.
    gstrDirHistorico = carpeta.file(QStringLiteral("sin-historico"));
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(exportar(QStringLiteral("10~"), false, carpeta.file(QStringLiteral("envio.csb")), true).has_value());
    EXPECT_EQ(shown().last().text, QStringLiteral("No existe el directorio de Histórico"));
    EXPECT_FALSE(QFileInfo::exists(carpeta.file(QStringLiteral("envio.csb"))));
}

// A file system without hard links (exFAT, many network shares) refuses
// link(2) with EPERM; the names are then taken by check and rename.
int sinEnlaces(const char*, const char*)
{
    errno = EPERM;
    return -1;
}

// Nor a rename that never replaces (EINVAL).
int sinRenombrar(const char*, const char*)
{
    errno = EINVAL;
    return -1;
}

TEST_F(ExportacionNombres, WithoutHardLinksTheNamesAreCheckedAndRenamed)
{
    FicheroEnvioTemporal::fijarRenombrar(&sinRenombrar);
    FicheroEnvioTemporal::fijarEnlazar(&sinEnlaces);
    crear(carpetaExport + QStringLiteral("/160326.csb"));
    crear(carpetaHist + QStringLiteral("/hist160326.csb"));
    const auto r = exportar(QStringLiteral("10~"));
    FicheroEnvioTemporal::fijarEnlazar(nullptr);
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(ficheroExport, carpetaExport + QStringLiteral("/1603261.csb"));
    EXPECT_EQ(ficheroHist, carpetaHist + QStringLiteral("/hist1603261.csb"));
    EXPECT_EQ(leer(carpetaExport + QStringLiteral("/160326.csb")), QByteArray("anterior"));
    EXPECT_EQ(leer(carpetaHist + QStringLiteral("/hist160326.csb")), QByteArray("anterior"));
    EXPECT_TRUE(leer(ficheroExport).startsWith("1056B01"));
    EXPECT_EQ(leer(ficheroHist), leer(ficheroExport));
    EXPECT_EQ(entradas(carpetaExport), QStringList({"160326.csb", "1603261.csb"}));
    EXPECT_EQ(entradas(carpetaHist), QStringList({"hist160326.csb", "hist1603261.csb"}));
    EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 1);
}

namespace {

quint64 g_nodoCopia = 0; // the history copy's node once named
bool g_renumera = false;

/// The history copy takes its name; the send file cannot.
int soloLaCopia(const char* origen, const char* destino)
{
    if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist"))) {
        struct stat st;
        if (::stat(origen, &st) == 0)
            g_nodoCopia = st.st_ino;
        return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
    }
    errno = EACCES;
    return -1;
}

/// A share that numbers the copy's node anew once it is named, its birth
/// the same.
FicheroEnvioTemporal::Identidad copiaRenumerada(const FicheroEnvioTemporal::Identidad& i)
{
    if (!g_renumera || g_nodoCopia == 0 || i.nodo != g_nodoCopia)
        return i;
    return {i.dispositivo, i.nodo + 7919, i.nacimiento};
}

} // namespace

// The send file that cannot take its name takes its copy and its rows away:
// the copy is known for the very file written even where a share numbers
// its node anew.
TEST_F(ExportacionNombres, ASendFileThatCannotTakeItsNameLeavesNoCopyAndNoRow)
{
    struct Caso {
        const char* nombre;
        bool renumera;
    };
    const Caso casos[] = {
        {"the copy as it was named", false},
        {"the copy numbered anew by the share, born the same", true},
    };
    const QString prueba = carpetaHist + QStringLiteral("/nacimiento");
    crear(prueba);
    const bool nacimientos = FicheroEnvioTemporal::Identidad::de(prueba).nacimiento != 0;
    QFile::remove(prueba);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A node numbered anew is known by its birth alone.
        if (c.renumera && !nacimientos)
            continue;
        g_nodoCopia = 0;
        g_renumera = c.renumera;
        FicheroEnvioTemporal::fijarRenombrar(&soloLaCopia);
        FicheroEnvioTemporal::fijarIdentidadLeida(&copiaRenumerada);
        const Failure f = fallaCon([&] { exportar(QStringLiteral("10~")); });
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        EXPECT_NE(g_nodoCopia, 0u);
        EXPECT_EQ(f.number(), ErrNum::PermissionDenied);
        EXPECT_EQ(entradas(carpetaExport), QStringList());
        EXPECT_EQ(entradas(carpetaHist), QStringList());
        EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 0);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas WHERE FEmision IS NOT NULL"), 0);
    }
}

TEST_F(ExportacionNombres, AChosenPathInTheHistoryFolderIsNeverACopysName)
{
    const QString elegido = carpetaHist + QStringLiteral("/envio.csb");
    ASSERT_TRUE(exportar(QStringLiteral("10~"), false, elegido, true).has_value());
    EXPECT_EQ(ficheroExport, elegido);
    EXPECT_EQ(ficheroHist, carpetaHist + QStringLiteral("/envio1.csb"));
    const QByteArray primero = leer(ficheroHist);

    // A second send to the same path replaces the send file, never the
    // first send's copy, which its history row still names.
    talon({.id = 102, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("124")});
    MsgBox::nextAnswer(vb::vbYes);
    ASSERT_TRUE(exportar(QStringLiteral("10~"), false, elegido, true).has_value());
    EXPECT_EQ(ficheroHist, carpetaHist + QStringLiteral("/envio2.csb"));
    EXPECT_EQ(leer(carpetaHist + QStringLiteral("/envio1.csb")), primero);
    EXPECT_NE(leer(elegido), primero);
    Recordset h = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos ORDER BY IdHistorico"));
    QStringList copias;
    for (; !h.Eof(); h.MoveNext())
        copias << h.value(0).toString();
    EXPECT_EQ(copias, QStringList({carpetaHist + QStringLiteral("/envio1.csb"), carpetaHist + QStringLiteral("/envio2.csb")}));
}

TEST_F(ExportacionNombres, AnEarlierSendsHistoryCopyIsNeverChosenAsTheSendFile)
{
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    const QString copia = ficheroHist;
    const QByteArray primero = leer(copia);
    const QString envio = ficheroExport;

    // Whatever the clerk would answer to the question of replacing it, the
    // copy that the first send's history row names stays as it was.
    for (const QString& elegido : {copia, carpetaHist + QStringLiteral("/../") + QFileInfo(carpetaHist).fileName()
                                              + QStringLiteral("/") + QFileInfo(copia).fileName()}) {
        MsgBox::reset();
        MsgBox::nextAnswer([](const MsgBox::Shown& s) { return s.icon == vb::vbQuestion ? vb::vbYes : vb::vbOK; });
        EXPECT_FALSE(exportar(QStringLiteral("10~"), false, elegido, true).has_value()) << elegido.toStdString();
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().at(0).text, QStringLiteral("El archivo \r\n") + QFileInfo(elegido).absoluteFilePath()
                                          + QStringLiteral("\r\nes una copia del histórico de un envío anterior "
                                                           "y no se puede sustituir. Elija otro nombre."));
        EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
        EXPECT_EQ(leer(copia), primero);
        EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 1);
        EXPECT_EQ(entradas(carpetaHist), QStringList({QFileInfo(copia).fileName()}));
        EXPECT_EQ(entradas(carpetaExport), QStringList({QFileInfo(envio).fileName()}));
    }

    // Another file of the history folder that no history row names is not a copy.
    const QString ajeno = carpetaHist + QStringLiteral("/ajeno.csb");
    crear(ajeno);
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbYes);
    ASSERT_TRUE(exportar(QStringLiteral("10~"), false, ajeno, true).has_value());
    EXPECT_EQ(ficheroExport, ajeno);
    EXPECT_TRUE(leer(ajeno).startsWith("1056B01"));
    EXPECT_EQ(leer(copia), primero);
}

// A send under the clerk's own name replaces only what he agreed to replace:
// a file another workstation gave that name while the send was written, or
// just before it takes it, stays, and this send is taken back.
TEST_F(ExportacionNombres, AChosenNameReplacesOnlyTheFileTheClerkAgreedToReplace)
{
    const QString elegido = carpetaExport + QStringLiteral("/envio.csb");
    const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
    struct Caso {
        const char* nombre;
        bool existia;      // the clerk agreed to replace an earlier file
        const char* paso;  // when the other workstation takes the name
    };
    const Caso casos[] = {
        {"a new name, taken while the send is recorded", false, "registrado"},
        {"a file he agreed to replace, replaced while the send is recorded", true, "registrado"},
        {"a new name, taken just before the send takes it", false, "sustituir"},
        {"a file he agreed to replace, replaced just before the send takes it", true, "sustituir"},
    };
    const FicheroEnvioTemporal::Renombrar sinIntercambio = [](const char*, const char*) {
        errno = EINVAL;
        return -1;
    };
    for (const bool intercambio : {true, false}) {
        // Where the file system cannot exchange two files, what has the name
        // is moved aside and checked first.
        FicheroEnvioTemporal::fijarIntercambiar(intercambio ? nullptr : sinIntercambio);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (intercambio ? "" : ", without exchanging files"));
            for (const QString& d : {carpetaExport, carpetaHist})
                for (const QString& n : entradas(d))
                    QFile::remove(QDir(d).filePath(n));
            MsgBox::reset();
            if (c.existia) {
                crear(elegido, "el anterior\r\n");
                MsgBox::nextAnswer(vb::vbYes);
            }
            CExportImport::alPaso() = [&](const char* paso) {
                if (std::strcmp(paso, c.paso) != 0)
                    return;
                QFile::remove(elegido);
                crear(elegido, otro);
            };
            const Failure f = fallaCon([&] { exportar(QStringLiteral("10~"), false, elegido, true); });
            CExportImport::alPaso() = nullptr;
            EXPECT_EQ(f.description(),
                      QStringLiteral("El fichero '%1' ha cambiado mientras se generaba el envío y no se ha sustituido")
                          .arg(elegido));
            EXPECT_EQ(leer(elegido), otro);
            // This send is taken back: it may be made again.
            EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
            EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 0);
            EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
            EXPECT_EQ(entradas(carpetaHist), QStringList());
            EXPECT_EQ(entradas(carpetaExport), QStringList{QStringLiteral("envio.csb")});
        }
    }
}

// The clerk's own name is a link, to an earlier send's history copy or to
// its send file: the link alone is replaced, never what it points to.
TEST_F(ExportacionNombres, AChosenNameThatIsALinkNeverReplacesWhatItPointsTo)
{
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    const QString copia = ficheroHist;
    const QString envio = ficheroExport;
    const QByteArray primero = leer(copia);
    for (const QString& destino : {copia, envio}) {
        SCOPED_TRACE(destino.toStdString());
        const QString enlace = carpeta.file(QStringLiteral("enlace_") + QFileInfo(QFileInfo(destino).path()).fileName());
        ASSERT_TRUE(QFile::link(destino, enlace));
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbYes);
        ASSERT_TRUE(exportar(QStringLiteral("10~"), false, enlace, true).has_value());
        EXPECT_EQ(ficheroExport, enlace);
        EXPECT_FALSE(QFileInfo(enlace).isSymLink());
        EXPECT_EQ(leer(enlace), leer(ficheroHist));
        EXPECT_EQ(leer(copia), primero);
        EXPECT_EQ(leer(envio), primero);
    }
}

TEST_F(ExportacionNombres, AChosenPathThatIsAFolderIsNeverReplaced)
{
    const QString elegido = carpetaExport + QStringLiteral("/envios");
    ASSERT_TRUE(QDir().mkpath(elegido));
    crear(elegido + QStringLiteral("/dentro.csb"));
    // Whatever he answers to the question of replacing it.
    MsgBox::nextAnswer(vb::vbYes);
    fallaCon([&] { exportar(QStringLiteral("10~"), false, elegido, true); });
    EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
    EXPECT_TRUE(QFileInfo(elegido).isDir());
    EXPECT_EQ(leer(elegido + QStringLiteral("/dentro.csb")), QByteArray("anterior"));
    EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".tmp")), QStringList());
    EXPECT_EQ(QDir(carpetaExport).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"envios"});
}

TEST_F(ExportacionNombres, ACopyNameARowStillNamesIsNotGivenAgainThroughALinkToItsFolder)
{
    // An earlier send whose copy was deleted by hand; its row stays.
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    const QString anterior = QFileInfo(ficheroHist).fileName();
    ASSERT_TRUE(QFile::remove(ficheroHist));
    ASSERT_TRUE(QFile::remove(ficheroExport));

    // The history folder reached through a link to it.
    const QString enlace = carpeta.file(QStringLiteral("enlace-historico"));
    ASSERT_TRUE(QFile::link(carpetaHist, enlace));
    gstrDirHistorico = enlace;
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    EXPECT_NE(QFileInfo(ficheroHist).fileName(), anterior);
}

} // namespace

namespace {

// Another workstation's file took the clerk's name just before the send's
// exchange, and the exchange back fails: the send keeps the name, recorded,
// and the file that came out is kept beside it, and said where.
TEST_F(ExportacionNombres, AFileThatCameOutOfTheChosenNameAndCannotGoBackIsKeptAndTheSendStands)
{
    const QString elegido = carpetaExport + QStringLiteral("/envio.csb");
    const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
    crear(elegido, "el anterior\r\n");
    MsgBox::nextAnswer(vb::vbYes);
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::strcmp(paso, "sustituir") != 0)
            return;
        QFile::remove(elegido);
        crear(elegido, otro);
    };
    static int intercambios;
    intercambios = 0;
    FicheroEnvioTemporal::fijarIntercambiar([](const char* uno, const char* otra) {
        if (++intercambios > 1) {
            errno = EIO;
            return -1;
        }
        return ::renameat2(AT_FDCWD, uno, AT_FDCWD, otra, RENAME_EXCHANGE);
    });
    ASSERT_TRUE(exportar(QStringLiteral("10~"), false, elegido, true).has_value());
    CExportImport::alPaso() = nullptr;
    EXPECT_EQ(leer(elegido), leer(ficheroHist));
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 1);
    EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
    const QString apartado = elegido + QStringLiteral(".otro");
    EXPECT_EQ(leer(apartado), otro);
    EXPECT_EQ(entradas(carpetaExport), (QStringList{QStringLiteral("envio.csb"), QStringLiteral("envio.csb.otro")}));
    EXPECT_TRUE(controles.incidencias.contains(
        QStringLiteral("El fichero que tenía el nombre elegido %1 no era el que se aceptó sustituir y no se pudo "
                       "devolver a su nombre: queda en %2.")
            .arg(elegido, apartado)))
        << controles.incidencias.toStdString();
}

} // namespace

namespace {

// A send marked as having no send file keeps its copy's name in the journal
// even when no history row and no mark beside the copy names it any more
// (its remittances deleted since, its history folder put back): a later
// send's copy under that name would be shown as that send's.
TEST_F(ExportacionNombres, ACopyNameAMarkedSendStillNamesIsNotGivenAgain)
{
    EnviosEnCurso::Fila marcada =
        filaDeEnvio(QStringLiteral("marcada"), 999, QStringLiteral("77"), QStringLiteral("Remesa borrada"));
    marcada.copia = carpetaHist + QStringLiteral("/hist160326.csb");
    marcada.etapa = QString::fromLatin1(EnviosEnCurso::kMarcado);
    marcada.motivo = QStringLiteral("sin fichero");
    apuntarEnvioEnCurso(marcada, rutaBD);
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    EXPECT_EQ(ficheroHist, carpetaHist + QStringLiteral("/hist1603261.csb"));
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(ficheroHist));
}

} // namespace

namespace {

// The clerk checks with the bank about a send marked as having no send file
// by the name it had or would have had, and the bank knows a send by its
// file's name alone: a new send never takes it, in whatever folder.
TEST_F(ExportacionNombres, ASendFileNameAMarkedSendWasWrittenUnderOrWouldHaveTakenIsNotGivenAgain)
{
    struct Caso {
        const char* nombre;
        std::function<void(EnviosEnCurso::Fila&)> preparar;
        const char* esperado;
    };
    const QString otraCarpeta = carpeta.file(QStringLiteral("export-retirada"));
    const QString temporal = QStringLiteral("/.%1.0123456789abcdef.fedcba9876543210.tmp");
    const Caso casos[] = {
        {"the name its temporary file was made for",
         [&](EnviosEnCurso::Fila& f) { f.temporal = carpetaExport + temporal.arg(QStringLiteral("160326.csb")); },
         "1603261.csb"},
        {"the name its temporary file was made for, in a folder since gone",
         [&](EnviosEnCurso::Fila& f) {
             f.carpeta = otraCarpeta;
             f.temporal = otraCarpeta + temporal.arg(QStringLiteral("160326.csb"));
         },
         "1603261.csb"},
        {"the name it was written under, the file taken away since",
         [&](EnviosEnCurso::Fila& f) {
             f.temporal = carpetaExport + temporal.arg(QStringLiteral("160326.csb"));
             f.envio = carpetaExport + QStringLiteral("/1603261.csb");
         },
         "1603262.csb"},
        {"the clerk's own name",
         [&](EnviosEnCurso::Fila& f) {
             f.raiz = QStringLiteral("160326.CSB");
             f.extension.clear();
             f.elegido = true;
             f.temporal = carpetaExport + temporal.arg(QStringLiteral("160326.CSB"));
         },
         "1603261.csb"},
        {"another day's name leaves this day's first one",
         [&](EnviosEnCurso::Fila& f) { f.temporal = carpetaExport + temporal.arg(QStringLiteral("150326.csb")); },
         "160326.csb"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            sql("DELETE FROM EnviosEnCurso");
        EnviosEnCurso::Fila marcada =
            filaDeEnvio(QStringLiteral("marcada"), 999, QStringLiteral("77"), QStringLiteral("Remesa anterior"));
        marcada.copia = carpeta.file(QStringLiteral("otro-historico/hist160326.csb"));
        marcada.carpeta = carpetaExport;
        marcada.raiz = QStringLiteral("160326");
        marcada.extension = QStringLiteral(".csb");
        marcada.etapa = QString::fromLatin1(EnviosEnCurso::kMarcado);
        marcada.motivo = QStringLiteral("sin fichero");
        c.preparar(marcada);
        apuntarEnvioEnCurso(marcada, rutaBD);
        ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
        EXPECT_EQ(ficheroExport, carpetaExport + QLatin1Char('/') + QLatin1String(c.esperado));
        EXPECT_EQ(controles.rutaExport, ficheroExport);
        ASSERT_TRUE(QFile::remove(ficheroExport));
    }
}

} // namespace

namespace {

QString g_elegidoTomado;
QByteArray g_bytesTomado;

int g_errorTomado = EIO;

/// The send file's naming over the clerk's name fails with `g_errorTomado`,
/// while another workstation's file takes that name.
int nombreTomadoConError(const char* origen, const char* destino)
{
    if (QFile::decodeName(destino) == g_elegidoTomado && QByteArray(origen).endsWith(".tmp")) {
        QFile f(g_elegidoTomado);
        if (f.open(QIODevice::WriteOnly))
            f.write(g_bytesTomado);
        errno = g_errorTomado;
        return -1;
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

// Where the file system cannot exchange two files, the clerk's file is
// moved aside while the send file takes his name. Another workstation's
// file taking the name in between keeps it: the send is taken back, his
// file stays aside, and he hears where.
// A share may exchange the two files and still answer with an error: what
// the names hold then decides, never the answer alone. His agreed file is
// replaced only by a send that stands, and otherwise keeps its name.
TEST_F(ExportacionNombres, AnExchangeThatAnswersAnErrorIsJudgedByWhatTheNamesHold)
{
    const QString elegido = carpetaExport + QStringLiteral("/envio.csb");
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    struct Caso {
        const char* nombre;
        bool intercambia; // the exchange takes effect before the error
        int error;        // what the exchange answers
    };
    static int error;
    const Caso casos[] = {
        {"exchanged, then the error", true, EIO},
        {"a right refused, nothing exchanged", false, EACCES},
        {"an error that may pass, nothing exchanged", false, EIO},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const QString& d : {carpetaExport, carpetaHist})
            for (const QString& n : entradas(d))
                QFile::remove(QDir(d).filePath(n));
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        MsgBox::reset();
        crear(elegido, suyo);
        MsgBox::nextAnswer(vb::vbYes);
        error = c.error;
        if (c.intercambia)
            FicheroEnvioTemporal::fijarIntercambiar([](const char* uno, const char* otra) {
                if (::renameat2(AT_FDCWD, uno, AT_FDCWD, otra, RENAME_EXCHANGE) != 0)
                    return -1;
                errno = error;
                return -1;
            });
        else
            FicheroEnvioTemporal::fijarIntercambiar([](const char*, const char*) {
                errno = error;
                return -1;
            });
        auto [r, aviso] = intentarExportar(QStringLiteral("10~"), false, elegido, true);
        FicheroEnvioTemporal::fijarIntercambiar(nullptr);

        const bool pendiente = !c.intercambia && FicheroEnvioTemporal::pasajero(c.error);
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), pendiente ? 1 : 0);
        EXPECT_EQ(QDir(carpetaExport).entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("envio.csb")});
        if (pendiente) {
            // Recorded and pending with its files, his file still under its
            // name; the next recovery gives the send the name he agreed to.
            EXPECT_FALSE(r.has_value());
            EXPECT_TRUE(aviso.contains(QStringLiteral("Error de E/S"))) << aviso.toStdString();
            EXPECT_TRUE(aviso.contains(LoadResString(11558).section(QStringLiteral("%2"), 1).section(QLatin1Char('.'), 0, 0))) << aviso.toStdString();
            EXPECT_EQ(leer(elegido), suyo);
            EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 1);
            const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
            EXPECT_EQ(luego.terminados.size(), 1) << luego.texto().toStdString();
            EXPECT_TRUE(leer(elegido).startsWith("1056B01"));
            EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
        } else if (c.intercambia) {
            // The send has his name, recorded: the replacement he agreed to.
            EXPECT_TRUE(r.has_value()) << aviso.toStdString();
            EXPECT_EQ(leer(elegido), leer(ficheroHist));
            EXPECT_TRUE(leer(elegido).startsWith("1056B01"));
            EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 1);
        } else {
            // Taken back, and his file keeps its name.
            EXPECT_FALSE(r.has_value());
            EXPECT_TRUE(aviso.contains(QStringLiteral("Permiso denegado"))) << aviso.toStdString();
            EXPECT_EQ(leer(elegido), suyo);
            EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 0);
            EXPECT_EQ(entradas(carpetaHist), QStringList());
        }
    }
}

// Whether the send is taken back (the name found taken, a right refused) or
// stays recorded and pending (an error that may pass).
TEST_F(ExportacionNombres, AClerksFileLeftAsideWhenTheSendFailsIsToldWhereItStays)
{
    const QString elegido = carpetaExport + QStringLiteral("/envio.csb");
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
    g_elegidoTomado = elegido;
    g_bytesTomado = otro;
    struct Caso {
        const char* nombre;
        bool conError; // the naming answers with an error, not that the name is taken
        int error;
    };
    const Caso casos[] = {
        {"the name is found taken", false, 0},
        {"the naming fails with a right refused and the name is taken", true, EACCES},
        {"the naming fails with an error that may pass and the name is taken", true, EIO},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const QString& d : {carpetaExport, carpetaHist})
            for (const QString& n : entradas(d))
                QFile::remove(QDir(d).filePath(n));
        MsgBox::reset();
        crear(elegido, suyo);
        MsgBox::nextAnswer(vb::vbYes);
        FicheroEnvioTemporal::fijarIntercambiar([](const char*, const char*) {
            errno = EINVAL;
            return -1;
        });
        g_errorTomado = c.error;
        FicheroEnvioTemporal::fijarRenombrar(c.conError ? &nombreTomadoConError : nullptr);
        CExportImport::alPaso() = [&](const char* paso) {
            if (!c.conError && std::strcmp(paso, FicheroEnvioTemporal::kEtapaAparte) == 0)
                crear(elegido, otro);
        };
        const Failure f = fallaCon([&] { exportar(QStringLiteral("10~"), false, elegido, true); });
        CExportImport::alPaso() = nullptr;
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarIntercambiar(nullptr);

        const QStringList fuera = entradas(carpetaExport).filter(QStringLiteral(".aparte"));
        ASSERT_EQ(fuera.size(), 1) << entradas(carpetaExport).join(QLatin1Char(' ')).toStdString();
        const QString aparte = QDir(carpetaExport).filePath(fuera.first());
        EXPECT_EQ(leer(aparte), suyo);
        EXPECT_EQ(leer(elegido), otro);
        EXPECT_TRUE(f.description().contains(LoadResString(11587).arg(elegido, aparte)))
            << f.description().toStdString();
        if (c.conError && FicheroEnvioTemporal::pasajero(c.error)) {
            // The send stays recorded and pending, with its files.
            EXPECT_TRUE(f.description().contains(LoadResString(11558).section(QStringLiteral("%2"), 1).section(QLatin1Char('.'), 0, 0)))
                << f.description().toStdString();
            EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 1);
            EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 1);
            EXPECT_EQ(QDir(carpetaHist).entryList(QDir::Files).size(), 1);
            continue;
        }
        // The send is taken back all the same.
        EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
        EXPECT_EQ(entradas(carpetaHist), QStringList());
    }
}

} // namespace
