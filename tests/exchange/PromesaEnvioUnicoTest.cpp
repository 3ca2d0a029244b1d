// Ways a send cut short could still reach the bank twice, never or without a
// word: each is a send killed at one step, then what an administrator or the
// machine may do to its folders before the next run.

#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFileInfo>

namespace {

class PromesaEnvioUnico : public ExportacionConHijas {
protected:
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        MsgBox::setStrict(false);
    }
    static QString ultimoAviso() { return MsgBox::shown().isEmpty() ? QString() : MsgBox::shown().last().text; }
    /// The file of the column `columna` as its row notes it written on the
    /// device `dispositivo`: a share or stick mounted on its folder.
    static void escritoEnDispositivo(const char* columna, quint64 dispositivo)
    {
        const QString c = QLatin1String(columna);
        auto id = FicheroEnvioTemporal::Identidad::leer(
            gdbDatos->consulta(QStringLiteral("SELECT %1 FROM EnviosEnCurso").arg(c)).value(0).toString());
        ASSERT_TRUE(id.valida());
        id.dispositivo = dispositivo;
        gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET %1 = ?").arg(c), {id.texto()});
    }
};

// A send or history folder is a share or a stick mounted on a folder; after
// the kill the next run finds only the empty folder it was mounted on. A file
// not there is no file that was named: the send waits, told, and is finished
// once the folder is mounted again.
TEST_F(PromesaEnvioUnico, AnEmptyFolderLeftWhereAFolderWasMountedIsNoFileNamed)
{
    struct Caso {
        const char* nombre;
        const char* paso;    // where the export was killed
        bool historico;      // the history folder, else the send folder
        const char* columna; // the row's identity of the file in it
    };
    const Caso casos[] = {
        {"the send folder, the copy named", "copia", false, "TemporalId"},
        {"the history folder, the copy not named", "registrado", true, "CopiaId"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn(c.paso));
        const QString carpetaMontada = c.historico ? carpetaHist : carpetaExport;
        ASSERT_EQ(temporales(carpetaMontada).size(), 1);
        escritoEnDispositivo(c.columna, FicheroEnvioTemporal::Identidad::de(carpetaMontada).dispositivo + 1);
        const QString montada = carpetaMontada + QStringLiteral(".montada");
        ASSERT_TRUE(QDir().rename(carpetaMontada, montada));
        ASSERT_TRUE(QDir().mkdir(carpetaMontada));

        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(ultimoAviso().contains(
            QStringLiteral("no se puede acceder a la carpeta %1: no existe o no está montada").arg(carpetaMontada)))
            << ultimoAviso().toStdString();
        EXPECT_TRUE(ultimoAviso().contains(QStringLiteral("queda pendiente"))) << ultimoAviso().toStdString();
        EXPECT_EQ(enCurso(), 1);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(entradas(carpetaMontada), QStringList());
        EXPECT_EQ(visibles(carpetaExport), QStringList());
        // The export starts no send in its place.
        EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);

        // Mounted again: its own files are named, and nothing is left behind.
        ASSERT_TRUE(QDir().rmdir(carpetaMontada));
        ASSERT_TRUE(QDir().rename(montada, carpetaMontada));
        MsgBox::reset();
        MsgBox::setStrict(false);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_TRUE(ultimoAviso().startsWith(QStringLiteral("Se completó"))) << ultimoAviso().toStdString();
        EXPECT_FALSE(ultimoAviso().contains(QStringLiteral("copia"))) << ultimoAviso().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(conElEnvio(carpetaHist).size(), 1);
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
        cadaCopiaConSuFila(carpetaHist);
    }
}

} // namespace
