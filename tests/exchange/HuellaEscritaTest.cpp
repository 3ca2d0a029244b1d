// The mark of a send's contents is taken from the bytes as they are written,
// not by reading the file back: it must be the very mark that the recovery
// computes from the file.

#include "EnvioFixture.h"
#include "EnviosEnCurso.h"
#include "EscritorEnvio.h"
#include "FicheroEnvioTemporal.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

// Each case sends the same blocks through one writer to a file and to a memory buffer while the
// mark builds up. The file is then closed and its own mark computed from disk, so the two results
// come from separate paths.
TEST(HuellaEscrita, TheMarkOfTheBytesWrittenIsTheMarkOfTheFileThatHoldsThem)
{
    struct Caso {
        const char* nombre;
        std::vector<int> bloques; ///< bytes handed in each block
        int hexadecimales;        ///< bytes of each block spelt out in hexadecimal
    };
    const Caso casos[] = {
        {"nothing", {}, 0},
        {"one byte", {1}, 0},
        {"one block", {4096}, 0},
        {"more blocks than the writer holds", {4096, 4096, 100, 4096, 7, 4096, 4096, 1}, 0},
        {"blocks spelt out in hexadecimal", {4096, 2048, 4096}, 1000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(QStringLiteral("envio.csb"));
        QFile fichero(ruta);
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        QBuffer copia;
        copia.open(QIODevice::WriteOnly);
        // Declared outside the inner block because the writer gets a pointer to it and the mark is
        // read once the writer is gone.
        FicheroEnvioTemporal::HuellaEnCurso huella;
        {
            EscritorEnvio escritor({{&fichero, ruta}, {&copia, QStringLiteral("copia")}}, 8192, 2, &huella);
            int semilla = 0;
            for (const int n : c.bloques) {
                QByteArray bloque(n, '\0');
                // The count runs on from one block to the next, giving 31, 62, 93 and so on, cut
                // to a byte.
                for (char& b : bloque)
                    b = char(++semilla * 31);
                std::vector<TramoHexadecimal> hex;
                // Each byte takes two hexadecimal digits, so 1000 bytes need a block of at least
                // 2000; 4096 and 2048 both pass, and all three blocks carry a stretch.
                if (c.hexadecimales > 0 && 2 * c.hexadecimales <= n) {
                    TramoHexadecimal t;
                    t.desde = 0;
                    t.bytes = c.hexadecimales;
                    hex.push_back(t);
                }
                escritor.entregar(bloque, hex);
            }
            // The writer finishes, and is destroyed, before the file is closed and measured.
            escritor.terminar();
        }
        fichero.close();
        const QString esperada = FicheroEnvioTemporal::huella(ruta);
        // Checking the size in the prefix, "entero:0:" for the empty case, keeps two equal but
        // blank marks from passing.
        ASSERT_TRUE(esperada.startsWith(QStringLiteral("entero:%1:").arg(QFile(ruta).size())));
        EXPECT_EQ(huella.texto(), esperada);
        EXPECT_EQ(copia.data().size(), QFile(ruta).size());
    }
}

class HuellaEscritaEnvio : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"));
        remesa(10, QStringLiteral("Con imágenes"), QStringLiteral("ZVT"));
        for (int i = 1; i <= 3; ++i) {
            talon({.id = i, .remesa = 10, .cuenta = 1, .numDoc = QString::number(i)});
            imagenTalon(i, imagen(70000 * i), 70000 * i);
        }
    }
    void TearDown() override
    {
        // The hook is reached without an object and its lambda holds references to the test's
        // locals, so it must be cleared before another export could call it.
        CExportImport::alPaso() = nullptr;
        EnvioTest::TearDown();
    }
};

TEST_F(HuellaEscritaEnvio, TheJournalRowMarksTheSendFileAsTheRecoveryReadsIt)
{
    std::vector<EnviosEnCurso::Fila> filas;
    QString leidaDelFichero;
    CExportImport::alPaso() = [&](const char* paso) {
        // The journal row is read in the middle of the export, at this step, and the mark is
        // computed from the temporary file that the row names.
        if (std::strcmp(paso, "registrado") != 0)
            return;
        filas = EnviosEnCurso::leer(*gdbDatos);
        if (filas.size() == 1)
            leidaDelFichero = FicheroEnvioTemporal::huella(filas.front().temporal);
    };
    ASSERT_TRUE(exportar(QStringLiteral("10~"), true).has_value());
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_FALSE(leidaDelFichero.isEmpty());
    EXPECT_EQ(filas.front().huella, leidaDelFichero);
    // The finished send file must still give the mark noted in the journal during the export.
    EXPECT_EQ(FicheroEnvioTemporal::huella(ficheroExport), leidaDelFichero);
}

} // namespace
