#include "TestSupport.h"

#include "Regional.h"
#include "Reloj.h"
#include "VariablesGlobales.h"

#include <QDir>
#include <QFile>
#include <QLocale>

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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

void ZviTest::SetUp()
{
    MsgBox::setScripted(true);
    MsgBox::reset();
    Globals::ReiniciarVariablesGlobales();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    Regional::fijar(Regional::espana());
    Reloj::fijar(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
}

void ZviTest::TearDown()
{
    MsgBox::reset();
    Reloj::liberar();
}

void ZviTest::setNow(const QDateTime& instant)
{
    Reloj::fijar(instant);
}
