// The demo installation as the demo script prepares it: the script writes
// only into the demo's own folder, and the INI's send page address takes the
// send file's path as a parameter of its query.
#include "../shell/frmZVIFixture.h"

#include "FicherosWeb.h"
#include "FrmExportacion.h"
#include "IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

namespace {

/// Every file under `raiz` with a digest of its bytes.
QMap<QString, QString> huellas(const QString& raiz)
{
    QMap<QString, QString> r;
    QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        QFile f(ruta);
        r[QDir(raiz).relativeFilePath(ruta)] =
            f.open(QIODevice::ReadOnly) ? QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()) : QString();
    }
    return r;
}

class InstalacionDemo : public frmZVIFixture {
protected:
    /// Runs the demo script on a build folder that holds only the simulated
    /// reader's configuration, into the demo folder `demo`.
    void preparar(const QString& demo)
    {
        const QString lectora = carpeta.file(QStringLiteral("build/bin/Lectoras/Simulador"));
        ASSERT_TRUE(QDir().mkpath(lectora));
        ASSERT_TRUE(QFile::copy(sourcePath(QStringLiteral("lectoras/simulador/Config.ini")),
                                QDir(lectora).filePath(QStringLiteral("Config.ini"))));
        const auto antes = huellas(carpeta.file(QStringLiteral("build")));
        QProcess script;
        script.start(QStringLiteral("bash"), {sourcePath(QStringLiteral("tools/demo/preparar-demo.sh")),
                                              carpeta.file(QStringLiteral("build")), demo});
        ASSERT_TRUE(script.waitForFinished(60000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        EXPECT_EQ(huellas(carpeta.file(QStringLiteral("build"))), antes) << "nothing written into the build tree";
    }
};

} // namespace

TEST_F(InstalacionDemo, TheScriptWritesOnlyIntoTheDemoAndItsSendAddressTakesThePathAsAParameter)
{
    const QString demo = carpeta.file(QStringLiteral("demo"));
    preparar(demo);
    const QString ini = QDir(demo).filePath(QStringLiteral("ZVIngresos.ini"));
    ASSERT_TRUE(QFile::exists(ini));
    gstrURLEnvio = IniFile(ini).read(QStringLiteral("Datos ZVIngresos"), QStringLiteral("URL Envio"));

    QList<QUrl> abiertas;
    Globals::fijarAbridorURL([&](const QUrl& u) {
        abiertas << u;
        return true;
    });
    FrmExportacion envio;
    const QString fichero = QDir(demo).filePath(QStringLiteral("Exportacion/160326.csb"));
    envio.TxtRutaExport->setText(fichero);
    envio.AbrirPaginaEnvio();
    ASSERT_EQ(abiertas.size(), 1) << (shown().isEmpty() ? "" : shown().last().text.toStdString());
    const QUrl pagina = abiertas.first();
    EXPECT_EQ(pagina.path(), QStringLiteral("/envio")) << pagina.toString().toStdString();
    EXPECT_EQ(QUrlQuery(pagina).queryItemValue(QStringLiteral("ruta"), QUrl::FullyDecoded), fichero);
}
