// The send folder replaced while the recovery works on a send (renamed
// away, an empty folder made at its path): a send file is made again and
// named only in the very folder the export wrote in, never in the one put
// at its path after it was checked.

#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

/// The send folder still to be replaced at the rename of the send file
/// ("" once it was, or for none).
QString& porSustituir()
{
    static QString c;
    return c;
}

/// The folder `c` renamed away, an empty one made at its path.
void sustituir(const QString& c)
{
    EXPECT_TRUE(QDir().rename(c, c + QStringLiteral("-apartada")));
    EXPECT_TRUE(QDir().mkpath(c));
}

class RecuperacionCarpetaSustituida : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        porSustituir().clear();
        ExportacionConHijas::TearDown();
    }
    QString apartada() const { return carpetaExport + QStringLiteral("-apartada"); }
};

TEST_F(RecuperacionCarpetaSustituida, ASendFolderReplacedAfterItsCheckNeverGetsTheSendFile)
{
    struct Caso {
        const char* nombre;
        bool alNombrar; // replaced right before the name is given, else right after the folder's check
    };
    const Caso casos[] = {
        {"right after the folder was checked", false},
        {"right before the name is given", true},
    };
    MsgBox::setStrict(false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        QDir(apartada()).removeRecursively();
        ASSERT_TRUE(matadaEn("registrado"));
        // The send file is made again from its copy, still temporary.
        const QStringList restos = temporales(carpetaExport);
        ASSERT_EQ(restos.size(), 1);
        ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(restos.at(0))));

        bool hecho = false;
        if (c.alNombrar) {
            porSustituir() = carpetaExport;
            FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
                if (!QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist"))
                    && !porSustituir().isEmpty()) {
                    sustituir(porSustituir());
                    porSustituir().clear();
                }
                return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
            });
        } else {
            const Identidad carpetaEscrita = Identidad::deCarpeta(carpetaExport);
            ASSERT_TRUE(carpetaEscrita.valida());
            FicheroEnvioTemporal::fijarIdentidadLeida([&hecho, carpetaEscrita, this](const Identidad& leida) {
                if (!hecho && leida.nodo == carpetaEscrita.nodo && leida.dispositivo == carpetaEscrita.dispositivo) {
                    hecho = true;
                    sustituir(carpetaExport);
                }
                return leida;
            });
        }

        const RecuperacionEnvios r = CExportImport::completarEnviosPendientes();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ASSERT_TRUE(c.alNombrar ? porSustituir().isEmpty() : hecho) << "the folder was never replaced";
        // Nothing of the send is in the folder put at its path, nor is it
        // told done there.
        EXPECT_EQ(entradas(carpetaExport), QStringList());
        EXPECT_TRUE(r.terminados.isEmpty()) << r.texto().toStdString();
        EXPECT_EQ(r.pendientes.size() + r.sinFichero.size(), 1) << r.texto().toStdString();
        // Its send file, where one was written, is in the folder it wrote in.
        EXPECT_LE(conElEnvio(apartada()).size(), 1);

        ASSERT_TRUE(QDir(carpetaExport).removeRecursively());
        ASSERT_TRUE(QDir().rename(apartada(), carpetaExport));
    }
}

// A look at the folder a send was written in gives one of the five answers:
// a folder that cannot be looked at is never taken for another.
TEST(CarpetaDelEnvio, AFolderLookGivesOneOfTheFiveAnswers)
{
    using Contenido = FicheroEnvioTemporal::Contenido;
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    QDir dir(raiz.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("suya")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("rehecha")));
    const QString suya = dir.filePath(QStringLiteral("suya"));
    const QString rehecha = dir.filePath(QStringLiteral("rehecha"));
    const Identidad deSuya = Identidad::deCarpeta(suya);
    const Identidad deRehecha = Identidad::deCarpeta(rehecha);
    ASSERT_TRUE(deSuya.valida());
    // Made again at its path: the first one stays aside, so its node is not
    // given to the new one.
    ASSERT_TRUE(dir.rename(QStringLiteral("rehecha"), QStringLiteral("rehecha-apartada")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("rehecha")));
    QFile fichero(dir.filePath(QStringLiteral("fichero")));
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.close();
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("bucle")), dir.filePath(QStringLiteral("bucle"))));

    struct Caso {
        const char* nombre;
        QString carpeta;
        Identidad registrada;
        Contenido esperado;
        int error;
        qint64 escritoEn = 0; // when the send wrote a file in it
    };
    // Kept from a look that showed no birth, under a node given anew.
    const auto sinNacimiento = [](const Identidad& i) { return Identidad{i.dispositivo, i.nodo + 7919, 0}; };
    const Identidad rehechaAhora = Identidad::deCarpeta(rehecha);
    ASSERT_NE(deSuya.nacimiento, 0) << "births are not kept here";
    const Caso casos[] = {
        {"the very folder", suya, deSuya, Contenido::Propio, 0},
        {"another made at its path", rehecha, deRehecha, Contenido::Otro, 0},
        {"no folder at its path", dir.filePath(QStringLiteral("nada")), deSuya, Contenido::Nada, ENOENT},
        {"a file in its path", dir.filePath(QStringLiteral("fichero/sub")), deSuya, Contenido::Nada, ENOTDIR},
        {"a loop of links", dir.filePath(QStringLiteral("bucle")), deSuya, Contenido::SinMirar, ELOOP},
        {"a row that never kept it, not looked at", dir.filePath(QStringLiteral("nada")), Identidad{},
         Contenido::SinConfirmar, 0},
        {"kept without birth, there when the send wrote", suya, sinNacimiento(deSuya), Contenido::SinConfirmar, 0,
         deSuya.nacimiento},
        {"kept without birth, born since", rehecha, sinNacimiento(deRehecha), Contenido::Otro, 0,
         rehechaAhora.nacimiento - 1},
        {"kept without birth, no time of the send", suya, sinNacimiento(deSuya), Contenido::Otro, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const FicheroEnvioTemporal::Mirada m =
            FicheroEnvioTemporal::examinarCarpeta(c.carpeta, c.registrada, c.escritoEn);
        EXPECT_EQ(m.contenido, c.esperado);
        EXPECT_EQ(m.error, c.error);
    }

    // Reached, and its identity then not read.
    FicheroEnvioTemporal::fijarIdentidadLeida([deSuya](const Identidad& leida) {
        return leida.igual(deSuya, Identidad::Igual::Exacta) ? Identidad{} : leida;
    });
    const FicheroEnvioTemporal::Mirada m = FicheroEnvioTemporal::examinarCarpeta(suya, deSuya);
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    EXPECT_EQ(m.contenido, Contenido::SinMirar);
}

// The send folder reached but its identity not read: the recovery waits and
// tells it cannot reach it, not that it is another folder.
TEST_F(RecuperacionCarpetaSustituida, AFolderWhoseIdentityCannotBeReadIsNotToldAnother)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // The send's temporary file gone: the recovery would make it again from
    // its history copy, once its folder is known to be the one it wrote in.
    for (const QString& t : temporales(carpetaExport))
        ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(t)));
    const Identidad deLaCarpeta = Identidad::deCarpeta(carpetaExport);
    ASSERT_TRUE(deLaCarpeta.valida());
    FicheroEnvioTemporal::fijarIdentidadLeida([deLaCarpeta](const Identidad& leida) {
        return leida.igual(deLaCarpeta, Identidad::Igual::Exacta) ? Identidad{} : leida;
    });
    MsgBox::setStrict(false);
    const RecuperacionEnvios r = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    ASSERT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
    const QString motivo = r.pendientes.at(0).motivo;
    EXPECT_TRUE(motivo.startsWith(LoadResString(11552).arg(QDir::toNativeSeparators(carpetaExport), QString())))
        << motivo.toStdString();
    EXPECT_TRUE(r.sinFichero.isEmpty());
    EXPECT_TRUE(r.terminados.isEmpty());
    EXPECT_EQ(visibles(carpetaExport), QStringList());
}

// The export noted its folder from a look that numbered the folder's node
// anew and showed no birth (a share that numbers its own nodes); the share
// answers rightly since. The send file took its name, the export was
// killed, and the file went to the bank. Nothing tells the folder for the
// one written in or another made at its path but its birth, before the send
// wrote in it: the send is never named again, nor left pending for good
// once the share answers.
TEST_F(RecuperacionCarpetaSustituida, AFolderNotedUnderANodeNumberedAnewNeverLeavesItsSendPendingForGood)
{
    MsgBox::setStrict(false);
    ASSERT_TRUE(matadaEn("nombrado"));
    ASSERT_EQ(enCurso(), 1);
    const Identidad vista = Identidad::deCarpeta(carpetaExport);
    ASSERT_TRUE(vista.valida());
    gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET IdCarpeta = ?"),
                       {Identidad{vista.dispositivo, vista.nodo + 7919, 0}.texto()});
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_EQ(leer(nombrado), completo);
    ASSERT_TRUE(QFile::copy(nombrado, carpeta.file(QStringLiteral("banco.csb"))));
    ASSERT_TRUE(QFile::remove(nombrado));

    QString dicho;
    for (int i = 0; i < 3 && enCurso() > 0; ++i)
        dicho = CExportImport::completarEnviosPendientes().texto();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << dicho.toStdString();
    EXPECT_EQ(enCurso(), 0) << dicho.toStdString();
    EXPECT_EQ(marcados(), 1) << dicho.toStdString();
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
}

} // namespace
