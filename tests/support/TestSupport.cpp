/*
 * Prepares the process and each test so that results do not depend on the machine's language,
 * screen or clock. A main calls antesDeLaAplicacion, builds the application object, then calls
 * prepararPruebas; from there the fixture resets the shared state around each test and reports
 * what the test left behind.
 */
#include "TestSupport.h"

#include "CarpetaPrograma.h"
#include "Ocupacion.h"
#include "Recursos.h"
#include "Regional.h"
#include "Reloj.h"
#include "SalidaPrograma.h"
#include "VariablesGlobales.h"

#include <QDir>
#include <QFile>
#include <QLocale>

// An absolute argument comes back unchanged, as QDir::filePath does.
QString sourcePath(const QString& relative)
{
    return QDir(QStringLiteral(ZVI_SOURCE_DIR)).filePath(relative);
}

QString fixturePath(const QString& name)
{
    return sourcePath(QStringLiteral("tests/fixtures/") + name);
}

QString buildPath(const QString& relative)
{
    return QDir(QStringLiteral(ZVI_BINARY_DIR)).filePath(relative);
}

TempFolder::TempFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    // Lets `name` hold subfolders: "a/b.txt" creates "a" first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

void ZviTest::SetUp()
{
    MsgBox::setScripted(true);
    MsgBox::setStrict(true);
    MsgBox::reset();
    MsgBox::tomarInfracciones();
    Ocupacion::reiniciar();
    SalidaPrograma::olvidar();
    Tools::fijarCarpetaPrograma(QString());
    Globals::ReiniciarVariablesGlobales();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    Regional::fijar(Regional::espana());
    Reloj::fijar(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
}

void ZviTest::TearDown()
{
    // Must come before MsgBox::reset, or the answers left in the queue would be gone uncounted.
    // ADD_FAILURE does not return, so the cleanup below still runs after a failed check.
    comprobarDialogos();
    if (Ocupacion::dialogos() != 0 || Ocupacion::transacciones() != 0)
        ADD_FAILURE() << "left open: " << Ocupacion::dialogos() << " modal dialogs, " << Ocupacion::transacciones()
                      << " write transactions";
    Ocupacion::reiniciar();
    MsgBox::reset();
    SalidaPrograma::olvidar();
    Tools::fijarCarpetaPrograma(QString());
    Reloj::liberar();
}

void ZviTest::comprobarDialogos()
{
    for (const QString& infraccion : MsgBox::tomarInfracciones())
        ADD_FAILURE() << "scripted dialogs: " << infraccion.toStdString();
    if (MsgBox::pendingAnswers() != 0)
        ADD_FAILURE() << MsgBox::pendingAnswers() << " queued dialog answers were not used";
}

void ZviTest::setNow(const QDateTime& instant)
{
    Reloj::fijar(instant);
}

void antesDeLaAplicacion()
{
    // True for an unset variable and for an empty one. Qt picks its platform as the application
    // object is built, so setting it later has no effect.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

void prepararPruebas(int& argc, char** argv)
{
    Recursos::iniciar();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    Regional::fijar(Regional::espana());
    MsgBox::setScripted(true);
    MsgBox::setStrict(true);
    // A process started with a filter runs the cases it names: a child that a
    // test starts inherits its part's shard variables, which would hide them.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--gtest_filter=")) {
            // This scan runs before InitGoogleTest because that call removes the flags it
            // recognises from argv, and the filter would no longer be found.
            qunsetenv("GTEST_TOTAL_SHARDS");
            qunsetenv("GTEST_SHARD_INDEX");
        }
    ::testing::InitGoogleTest(&argc, argv);
}
