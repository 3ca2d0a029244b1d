// A Yes that ends a send as not confirmed and comes to something else is
// told as it came: the send finished elsewhere while the clerk was asked,
// with its send file, or ended there as having no send file, with why and
// its history copy, or the Yes that could not be written (another
// workstation holds the database), which did nothing.

#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace {

class SalidaDicha : public ExportacionConHijas {
protected:
    static QString columna(const char* s) { return gdbDatos->consulta(QString::fromUtf8(s)).value(0).toString(); }
    static std::string dicho()
    {
        QStringList t;
        for (const MsgBox::Shown& s : shown())
            t << s.text;
        return t.join(QStringLiteral("\n--\n")).toStdString();
    }
};

TEST_F(SalidaDicha, AYesThatFindsTheSendFinishedElsewhereOrCannotBeWrittenSaysSo)
{
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");
    struct Caso {
        const char* nombre;
        /// What happens while the clerk is asked; the last box as he reads it.
        std::function<QString()> entretanto;
        bool exportada;
        qint64 marcadas; // the sends the journal ends with marked
    };
    std::unique_ptr<BaseDatos> otra;
    const Caso casos[] = {
        {"the other workstation finishes it",
         [&] {
             // Its recovery names the send file and removes its row.
             const QString temporal = columna("SELECT Temporal FROM EnviosEnCurso");
             const QString nombre = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
             EXPECT_TRUE(QFile::rename(temporal, nombre)) << temporal.toStdString();
             sql("DELETE FROM EnviosEnCurso");
             return LoadResString(11583).arg(envio) + LoadResString(11584).arg(QStringLiteral("160326.csb"),
                                                                                 carpetaExport);
         },
         true, 0},
        {"the other workstation ends it as having no send file",
         [&] {
             // Its own Yes marks the row; the history copy stays named.
             const QString copia = columna("SELECT Copia FROM EnviosEnCurso");
             EXPECT_TRUE(QFileInfo::exists(copia)) << copia.toStdString();
             sql("UPDATE EnviosEnCurso SET Etapa = 'marcado', Motivo = ?, Reclamado = '', CopiaEn = ?",
                 {LoadResString(11594), copia});
             return LoadResString(11596).arg(envio) + LoadResString(11503)
                    + LoadResString(11505).arg(LoadResString(11594)) + LoadResString(11506).arg(copia);
         },
         true, 1},
        {"the other workstation holds the database",
         [&] {
             otra = BaseDatos::abrir(rutaBD, clave());
             otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
             return LoadResString(11507).arg(envio)
                    + LoadResString(11505).arg(LoadResString(11585).arg(
                        QStringLiteral("No se pudo actualizar; bloqueado actualmente por otro usuario")))
                    + LoadResString(11508) + QStringLiteral("\r\n\r\n") + LoadResString(11514);
         },
         false, 0},
    };
    // A lock is met soon.
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("copia"));
        // Another machine's send, its process unknown here: the clerk is
        // asked whether to end it.
        sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
            "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Reclamado = ''");
        QString esperado;
        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.startsWith(LoadResString(11593).arg(envio))) << s.text.toStdString();
            esperado = c.entretanto();
            return vb::vbYes;
        });
        MsgBox::nextAnswer(vb::vbOK);
        std::optional<CExportImport::TotalesExportacion> r;
        try {
            r = exportar(QStringLiteral("12~"));
        } catch (const Failure& f) {
            ADD_FAILURE() << f.description().toStdString();
        }
        if (otra) {
            otra->ejecutar(QStringLiteral("ROLLBACK"));
            otra.reset();
        }
        EXPECT_EQ(r.has_value(), c.exportada) << dicho();
        EXPECT_EQ(shown().size(), 3) << dicho();
        EXPECT_EQ(shown().value(2).text, esperado) << dicho();
        // Nothing was ended here.
        EXPECT_EQ(marcados(), c.marcadas);
    }
}

} // namespace
