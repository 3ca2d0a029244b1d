// A send under the clerk's own name replaces only what he agreed to replace:
// a file that took that name while the send was being written (another
// workstation's send) stays, and this send is not left recorded without a
// send file.

#include "Failure.h"
#include "ExportacionHijasFixture.h"

namespace {

class SondaNombreElegido : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        CExportImport::alPaso() = nullptr;
        ExportacionConHijas::TearDown();
    }
};

TEST_F(SondaNombreElegido, AFileThatTookTheChosenNameMeanwhileIsNeverReplaced)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
    struct Caso {
        const char* nombre;
        bool existia; // the clerk agreed to replace an earlier file
    };
    for (const Caso c : {Caso{"a new name", false}, Caso{"a file he agreed to replace", true}}) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        if (c.existia) {
            QFile f(elegido);
            ASSERT_TRUE(f.open(QIODevice::NewOnly));
            f.write("el anterior\r\n");
            MsgBox::nextAnswer(vb::vbYes);
        }
        // Another workstation gives the name to its send while this one is
        // being recorded.
        CExportImport::alPaso() = [&](const char* paso) {
            if (std::strcmp(paso, "registrado") != 0)
                return;
            QFile::remove(elegido);
            QFile f(elegido);
            ASSERT_TRUE(f.open(QIODevice::NewOnly));
            f.write(otro);
        };
        bool fallo = false;
        try {
            exportar(QStringLiteral("10~11~"), false, elegido, true);
        } catch (const Failure&) {
            fallo = true;
        }
        CExportImport::alPaso() = nullptr;
        EXPECT_TRUE(fallo);
        EXPECT_EQ(leer(elegido), otro);
        // This send is taken back: it may be made again.
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), 0);
        EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
        EXPECT_EQ(entradas(carpetaHist), QStringList());
        EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("envio.csb")});
    }
}

} // namespace
