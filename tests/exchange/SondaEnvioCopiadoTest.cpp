// A send cut short, whose database was copied with its records to another
// folder: whichever copy finishes it, the bank gets one send file.

#include "ExportacionHijasFixture.h"

#include <QTemporaryDir>

namespace {

class SondaEnvioCopiado : public ExportacionConHijas {
protected:
    /// The send files of the folder that hold the children's send.
    QStringList conElEnvio() const
    {
        QStringList r;
        for (const QString& n : visibles(carpetaExport))
            if (leer(QDir(carpetaExport).filePath(n)) == completo)
                r << n;
        return r;
    }
    /// A child export of `remesas` run to its end on the database `bd`.
    bool exportarEn(const QString& bd, const QString& remesas)
    {
        QProcess* p = arrancar("ninguno", {{QStringLiteral("ZVI_EXPORTAR_BD"), bd},
                                           {QStringLiteral("ZVI_EXPORTAR_REMESAS"), remesas}});
        return p && p->waitForFinished(60000);
    }
    static QStringList registros(const QString& carpeta)
    {
        return entradas(carpeta).filter(QRegularExpression(QStringLiteral("\\.envio$")));
    }
};

TEST_F(SondaEnvioCopiado, ADatabaseCopiedWithItsRecordsNeverMakesASecondSendFile)
{
    for (const bool copiaPrimero : {false, true}) {
        SCOPED_TRACE(copiaPrimero ? "the copy runs first" : "the original runs first");
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        // The installation's folder copied as it stands: the database and
        // the record of the send cut short beside it.
        QTemporaryDir otra;
        ASSERT_TRUE(otra.isValid());
        const QDir origen = QFileInfo(rutaBD).absoluteDir();
        const QString base = QFileInfo(rutaBD).fileName();
        for (const QString& n : entradas(origen.absolutePath())) {
            const bool suyo = n.startsWith(base) || n.startsWith(QLatin1Char('.') + base);
            ASSERT_TRUE(!suyo || QFile::copy(origen.filePath(n), QDir(otra.path()).filePath(n))) << n.toStdString();
        }
        ASSERT_EQ(registros(otra.path()).size(), 1);
        const QString copiaBD = QDir(otra.path()).filePath(base);

        const QString primero = copiaPrimero ? copiaBD : rutaBD;
        const QString segundo = copiaPrimero ? rutaBD : copiaBD;
        ASSERT_TRUE(exportarEn(primero, QStringLiteral("12~")));
        // Finished there, or marked where its record was copied.
        ASSERT_LE(conElEnvio().size(), 1);
        ASSERT_TRUE(exportarEn(segundo, QStringLiteral("13~")));
        EXPECT_EQ(conElEnvio().size(), 1) << visibles(carpetaExport).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 2);
        // Neither copy of the record is left to try again.
        EXPECT_EQ(registros(origen.absolutePath()), QStringList());
        EXPECT_EQ(registros(otra.path()), QStringList());
    }
}

} // namespace
