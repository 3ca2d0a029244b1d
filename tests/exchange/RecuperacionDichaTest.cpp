// A send finished by a process killed before it told anyone is told at the
// next logon: its row says what was done until a clerk was told.
// The killed exports and recoveries run in child processes
// (ExportacionHija, beside the kill tests), stopped for good at one step.

#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"
#include "LecturaAbierta.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <string>

#include <map>
#include <memory>

namespace {

class RecuperacionDicha : public ExportacionConHijas {
protected:
    /// The database put back from a backup at `respaldo`: every file a new
    /// one, which the database's own upkeep did not put there.
    void reponerBase(const QString& respaldo)
    {
        ASSERT_TRUE(gobjConexion->closeConnection());
        QFile::remove(respaldo);
        ASSERT_TRUE(QFile::copy(rutaBD, respaldo));
        ASSERT_TRUE(QFile::remove(rutaBD));
        ASSERT_TRUE(QFile::copy(respaldo, rutaBD));
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    }
};

TEST_F(RecuperacionDicha, ASendNamedByAProcessKilledBeforeItToldIsToldAtTheNextLogon)
{
    struct Caso {
        const char* nombre;
        const char* exportacion; // where the export of 10 and 11 was killed
        const char* recuperacion; // where the next export's recovery was killed ("" for none)
    };
    const Caso casos[] = {
        {"the export, once its send file had its name", "nombrado", ""},
        {"the recovery, once the send file had its name", "registrado", "nombrado"},
        {"the recovery, once it knew what became of the send", "registrado", "devuelta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(c.exportacion));
        if (*c.recuperacion) {
            ASSERT_TRUE(matadaEn(c.recuperacion, {{QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("12~")}}));
        }
        ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});

        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().value(0).text,
                  LoadResString(11500).arg(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"),
                                           QStringLiteral("160326.csb"), carpetaExport));
        EXPECT_EQ(shown().value(0).icon, vb::vbInformation);
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);

        // Told once.
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(shown().size(), 0);
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    }
}

// A row that says its send was named, its clerk not told yet (a recovery
// killed before it told him, or one whose row the database kept because
// another workstation held it): the send is done, and told done under the
// name it was given, whatever that name holds since. A database put back
// from a backup, or a copy of it beside the original, holds such a row long
// after its clerk was told and the file went, another send's maybe under
// that name now: there it is told done only while the file it names is the
// very file the send wrote, else marked, never told as that file.
TEST_F(RecuperacionDicha, ACompletedSendIsToldDoneHereAndInACopyOnlyWhileItsFileIsTheOneItWrote)
{
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    const QByteArray otro = QByteArrayLiteral("otro envío con ese nombre\r\n");
    const QString respaldo = carpeta.file(QStringLiteral("respaldo.bd"));
    const QString copiaBD = carpeta.file(QStringLiteral("copia.bd"));
    enum class Luego { Igual, Quitado, OtroFichero, Copiado, CopiadoSinNacimientos };
    enum class Base { Misma, Repuesta, CopiaAlLado };
    struct Caso {
        const char* nombre;
        Luego luego;
        Base base;
    };
    const Caso casos[] = {
        {"its file as it was named", Luego::Igual, Base::Misma},
        {"its file taken away since", Luego::Quitado, Base::Misma},
        {"another file under its name since", Luego::OtroFichero, Base::Misma},
        {"a copy of its file put in its place", Luego::Copiado, Base::Misma},
        {"a copy of its file put in its place, on a file system without birth times", Luego::CopiadoSinNacimientos,
         Base::Misma},
        {"the database put back from a backup, its file taken away since", Luego::Quitado, Base::Repuesta},
        {"the database put back from a backup, another file under its name since", Luego::OtroFichero,
         Base::Repuesta},
        {"the database put back from a backup, a copy of its file put in its place", Luego::Copiado,
         Base::Repuesta},
        {"a copy of the database beside it, its file as it was named", Luego::Igual, Base::CopiaAlLado},
        {"a copy of the database beside it, its file taken away since", Luego::Quitado, Base::CopiaAlLado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrirComo(rutaBD);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("nombrado"));
        ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        // As a recovery killed before its clerk was told leaves it.
        sql("UPDATE EnviosEnCurso SET Etapa = 'completado', Envio = ?, Reclamado = ''", {nombrado});
        switch (c.base) {
        case Base::Misma:
            break;
        case Base::Repuesta:
            ASSERT_NO_FATAL_FAILURE(reponerBase(respaldo));
            break;
        case Base::CopiaAlLado:
            ASSERT_TRUE(gobjConexion->closeConnection());
            QFile::remove(copiaBD);
            ASSERT_TRUE(QFile::copy(rutaBD, copiaBD));
            ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
            abrirComo(copiaBD);
            break;
        }
        switch (c.luego) {
        case Luego::Igual:
            break;
        case Luego::Quitado:
            ASSERT_TRUE(QFile::remove(nombrado));
            break;
        case Luego::OtroFichero: {
            ASSERT_TRUE(QFile::remove(nombrado));
            QFile f(nombrado);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(otro);
            break;
        }
        case Luego::Copiado:
        case Luego::CopiadoSinNacimientos: {
            const QString aparte = nombrado + QStringLiteral(".bak");
            ASSERT_TRUE(QFile::rename(nombrado, aparte));
            ASSERT_TRUE(QFile::copy(aparte, nombrado));
            ASSERT_TRUE(QFile::remove(aparte));
            break;
        }
        }
        const QByteArray antes = leer(nombrado);

        MsgBox::setStrict(false);
        if (c.luego == Luego::CopiadoSinNacimientos)
            FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
                return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo, 0};
            });
        CExportImport::completarEnviosPendientesYAvisar();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        ASSERT_EQ(shown().size(), 1);
        const QString texto = shown().value(0).text;
        const QString hecho = LoadResString(11500).arg(envio, QStringLiteral("160326.csb"), carpetaExport);
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE IFNULL(Etapa, '') <> 'marcado'"), 0);
        switch (c.base) {
        case Base::Misma:
            EXPECT_EQ(texto, hecho);
            EXPECT_EQ(marcados(), 0);
            break;
        case Base::Repuesta:
            EXPECT_FALSE(texto.contains(hecho)) << texto.toStdString();
            EXPECT_TRUE(texto.startsWith(LoadResString(11502).arg(envio))) << texto.toStdString();
            EXPECT_EQ(marcados(), 1) << texto.toStdString();
            break;
        case Base::CopiaAlLado:
            // The original's files are never named from a copy.
            EXPECT_FALSE(texto.contains(hecho)) << texto.toStdString();
            EXPECT_TRUE(texto.startsWith(LoadResString(11515).arg(envio, QDir::toNativeSeparators(rutaBD))))
                << texto.toStdString();
            EXPECT_EQ(marcados(), 1) << texto.toStdString();
            break;
        }
        // What has the name is left as it was.
        EXPECT_EQ(leer(nombrado), antes);

        // Told once.
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(shown().size(), 0) << shown().value(0).text.toStdString();
    }
    abrirComo(rutaBD);
}

// Told done, its row could not go: another workstation held the database
// just then. The clerk takes the file to the bank meanwhile, or another file
// takes its name. The next logon tells it done again or says nothing of it,
// and never that it has no send file: he would send it again.
TEST_F(RecuperacionDicha, ASendToldDoneWhoseRowTheDatabaseKeptIsNeverMarkedOnceItsFileIsGone)
{
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    const QString banco = carpeta.file(QStringLiteral("banco"));
    ASSERT_TRUE(QDir().mkpath(banco));
    const QString hecho = LoadResString(11500).arg(envio, QStringLiteral("160326.csb"), carpetaExport);
    const QString respaldo = carpeta.file(QStringLiteral("respaldo.bd"));
    struct Caso {
        const char* nombre;
        bool otroFichero; // another file takes the name once it went to the bank
        bool repuesta;    // the database put back from a backup before: it takes an id of its own
    };
    const Caso casos[] = {
        {"its file taken to the bank", false, false},
        {"its file taken to the bank, another file under its name since", true, false},
        {"completed by a database put back from a backup, its file taken to the bank", false, true},
    };
    // Another workstation's lock is met soon.
    gdbDatos->fijarEsperaConexion(50);
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("registrado"));
        if (c.repuesta) {
            ASSERT_NO_FATAL_FAILURE(reponerBase(respaldo));
            gdbDatos->fijarEsperaConexion(50);
        }
        // The other workstation takes the write lock while he reads the box.
        std::unique_ptr<BaseDatos> otra;
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            otra = BaseDatos::abrir(rutaBD, clave());
            otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
            return vb::vbOK;
        });
        // He hears that could not be noted.
        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_NE(otra, nullptr);
        otra->ejecutar(QStringLiteral("ROLLBACK"));
        otra.reset();
        ASSERT_EQ(shown().size(), 2);
        EXPECT_EQ(shown().value(0).text, hecho);
        EXPECT_TRUE(shown().value(1).text.startsWith(LoadResString(11539).section(QStringLiteral("%1"), 0, 0)))
            << shown().value(1).text.toStdString();
        ASSERT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'completado'"), 1);

        const QString alBanco = QDir(banco).filePath(QStringLiteral("%1.csb").arg(++n));
        ASSERT_TRUE(QFile::rename(nombrado, alBanco));
        if (c.otroFichero) {
            QFile f(nombrado);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArrayLiteral("otro envío con ese nombre\r\n"));
        }
        const QByteArray antes = leer(nombrado);

        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_LE(shown().size(), 1);
        for (const auto& s : shown())
            EXPECT_EQ(s.text, hecho);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(leer(alBanco), completo);
        EXPECT_EQ(leer(nombrado), antes);

        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(shown().size(), 0) << shown().value(0).text.toStdString();
    }
}

// Told done, its row cannot go: another workstation holds the database, or
// keeps a read open, while he reads the box. That the row stays is never
// silent: he hears it could not be noted, and why; the next logon tells the
// send done again, once, and its row goes then.
TEST_F(RecuperacionDicha, ARowThatCannotGoOnceItsClerkWasToldIsToldSo)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");
    const QString hecho = LoadResString(11500).arg(envio, QStringLiteral("160326.csb"), carpetaExport);
    const QString sinAnotar = LoadResString(11539).section(QStringLiteral("%1"), 0, 0);
    ASSERT_FALSE(sinAnotar.isEmpty());
    struct Caso {
        const char* nombre;
        bool lectura; // a read kept open, else the write lock held
    };
    for (const Caso& c : {Caso{"the write lock held", false}, Caso{"a read kept open", true}}) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("registrado"));
        std::unique_ptr<BaseDatos> otra;
        LecturaAbierta lectura(rutaBD, clave());
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            if (c.lectura) {
                lectura.abrir();
            } else {
                otra = BaseDatos::abrir(rutaBD, clave());
                otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
            }
            return vb::vbOK;
        });
        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        lectura.cerrar();
        if (otra) {
            otra->ejecutar(QStringLiteral("ROLLBACK"));
            otra.reset();
        }
        ASSERT_EQ(shown().size(), 2);
        EXPECT_EQ(shown().value(0).text, hecho);
        EXPECT_TRUE(shown().value(1).text.startsWith(sinAnotar)) << shown().value(1).text.toStdString();
        EXPECT_GT(shown().value(1).text.size(), LoadResString(11539).size()) << "not told why";
        EXPECT_EQ(shown().value(1).icon, vb::vbExclamation);
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'completado'"), 1);

        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().value(0).text, hecho);
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});

        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(shown().size(), 0);
    }
}

// The file a completed row names cannot be opened now (this user may not
// read what another send put under that name): nothing says it is the very
// file the send wrote, so the send is never told done as that file.
std::string& vedada()
{
    static std::string ruta;
    return ruta;
}
int abrirSalvoVedada(const char* ruta, int flags)
{
    if (!vedada().empty() && vedada() == ruta) {
        errno = EACCES;
        return -1;
    }
    return ::open(ruta, flags);
}

TEST_F(RecuperacionDicha, ACompletedSendWhoseFileCannotBeOpenedIsNotToldDoneAsIt)
{
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    vaciar();
    MsgBox::reset();
    ASSERT_TRUE(matadaEn("nombrado"));
    ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    sql("UPDATE EnviosEnCurso SET Etapa = 'completado', Envio = ?, Reclamado = ''", {nombrado});
    // Another send's file under its name since, which he may not open.
    ASSERT_TRUE(QFile::remove(nombrado));
    {
        QFile f(nombrado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArrayLiteral("otro envío con ese nombre\r\n"));
    }
    vedada() = QFile::encodeName(nombrado).toStdString();
    ArchivosEnvio::fijarAbrir(&abrirSalvoVedada);

    MsgBox::setStrict(false);
    CExportImport::completarEnviosPendientesYAvisar();
    ArchivosEnvio::fijarAbrir(nullptr);
    vedada().clear();
    const QString hecho = LoadResString(11500).arg(envio, QStringLiteral("160326.csb"), carpetaExport);
    const QString motivo = LoadResString(11597).arg(QDir::toNativeSeparators(nombrado), LoadResString(11555));
    bool dichoPendiente = false;
    for (const auto& s : shown()) {
        EXPECT_FALSE(s.text.contains(hecho)) << "told done as a file it could not look at: " << s.text.toStdString();
        dichoPendiente = dichoPendiente || s.text.contains(motivo);
    }
    EXPECT_TRUE(dichoPendiente) << "not told why the send stays pending";
    // Left for the next recovery, neither marked nor forgotten.
    EXPECT_EQ(marcados(), 0);
    EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'completado'"), 1);
}

} // namespace
