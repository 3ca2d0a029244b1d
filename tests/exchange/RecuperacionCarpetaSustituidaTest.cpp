// The send folder replaced while the recovery works on a send (renamed
// away, an empty folder made at its path): a send file is made again and
// named only in the very folder the export wrote in, never in the one put
// at its path after it was checked.

#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace
