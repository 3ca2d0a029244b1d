// The error file of an import that cannot be written whole is not left
// behind, empty or cut, beside the imported file.

#include "ImportacionFixture.h"

#include <csignal>
#include <sys/resource.h>

namespace {

class FicheroErrores : public ImportacionTest {};

TEST_F(FicheroErrores, AnErrorFileThatCannotBeWrittenIsNotLeftBehind)
{
    struct Caso {
        const char* nombre;
        rlim_t limite; // bytes a file may take: the disk is full past them
        QByteArray antes; // an earlier run's error file, or none
    };
    const Caso casos[] = {
        {"disk full at once", 0, QByteArray()},
        {"disk full half-way", 10, QByteArray()},
        {"over an earlier error file", 0, QByteArray("Error anterior\r\n")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString log = carpeta.file(QStringLiteral("envio.err"));
        QFile::remove(log);
        if (!c.antes.isEmpty())
            carpeta.write(QStringLiteral("envio.err"), c.antes);
        ventana.texto = QStringLiteral("Línea de incidencias que no cabe en el disco");
        CExportImport importacion(&ventana);

        rlimit antes{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
        const auto senal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG
        const rlimit limite{c.limite, antes.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
        const bool escrito = importacion.RellenaFicheroLog(log);
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, senal);

        EXPECT_FALSE(escrito);
        EXPECT_FALSE(entradas(carpeta.path()).contains(QStringLiteral("envio.err"))) << QFileInfo(log).size();
    }
}

TEST_F(FicheroErrores, AnErrorFileWrittenWholeStays)
{
    const QString log = carpeta.file(QStringLiteral("envio.err"));
    ventana.texto = QStringLiteral("Una incidencia");
    CExportImport importacion(&ventana);
    EXPECT_TRUE(importacion.RellenaFicheroLog(log));
    EXPECT_EQ(leer(log), QByteArray("Una incidencia\r\n"));
}

} // namespace
