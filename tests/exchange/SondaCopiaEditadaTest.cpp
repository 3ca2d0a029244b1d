// A send cut short after it was recorded, whose temporary file is gone and
// whose history copy was changed in place since: the bank never gets the
// changed bytes; the send is marked instead.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"

namespace {

class SondaCopiaEditada : public ExportacionConHijas {};

TEST_F(SondaCopiaEditada, ACopyChangedInPlaceIsNeverSentInsteadOfTheSend)
{
    struct Caso {
        const char* nombre;
        QByteArray (*cambiar)(const QByteArray&);
    };
    const Caso casos[] = {
        {"a line added", [](const QByteArray& b) { return b + b.right(152); }},
        {"a byte changed in its middle",
         [](const QByteArray& b) {
             QByteArray c = b;
             c[c.size() / 2] = c[c.size() / 2] == '9' ? '8' : '9';
             return c;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("registrado"));
        const QString copia = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos")).value(0).toString();
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(temporales(carpetaExport).first())));
        // Written over in place: the same file, other bytes.
        const QByteArray cambiada = c.cambiar(leer(copia));
        {
            QFile f(copia);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
            ASSERT_EQ(f.write(cambiada), cambiada.size());
        }

        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        for (const QString& n : visibles(carpetaExport))
            EXPECT_NE(leer(QDir(carpetaExport).filePath(n)), cambiada) << n.toStdString();
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

} // namespace
