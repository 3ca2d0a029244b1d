/*
 * Starts several copies of the ZVI_GUARDAR_TALONES program against one database file and checks,
 * from what they print and from the table they leave, that their saves did not collide. The
 * fixture lays one remittance and closes its own connection, the child processes do the saving,
 * and the test then reopens the file to count keys and add up amounts. An output line is either a
 * key or a failure starting with FALLO, so printed lines and stored rows are two separate accounts
 * of the same saves.
 */
#include "DocumentosRemesasFixture.h"

#include <QProcess>
#include <QSet>

// Three workstations saving documents without pause on one shared file: no
// save may fail because another held the write lock for a moment, and no
// two saves may take the same key.
namespace {

class PuestosSimultaneosTest : public DocumentosRemesasFixture {};

TEST_F(PuestosSimultaneosTest, ThreeWorkstationsSaveEveryDocumentUnderItsOwnKey)
{
    constexpr int kPuestos = 3;
    constexpr int kDocumentos = 2000;
    remesa(1);
    // The workstations open the file themselves.
    gobjConexion->closeConnection();

    QList<QProcess*> puestos;
    // Every process is started before the first wait, since waiting inside this loop would run
    // them one after another and nothing would compete for the lock.
    for (int i = 0; i < kPuestos; ++i) {
        auto* p = new QProcess;
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(ZVI_GUARDAR_TALONES),
                 {ruta, gstrPasswordBD, QString::number(kDocumentos)});
        puestos << p;
    }
    QSet<qint64> claves;
    int guardados = 0;
    for (int i = 0; i < kPuestos; ++i) {
        QProcess* p = puestos.at(i);
        SCOPED_TRACE(i);
        ASSERT_TRUE(p->waitForStarted(-1));
        ASSERT_TRUE(p->waitForFinished(-1));
        const QString salida = QString::fromUtf8(p->readAllStandardOutput());
        const QStringList lineas = salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList fallos;
        for (const QString& l : lineas) {
            if (l.startsWith(QLatin1String("FALLO"))) {
                fallos << l;
                continue;
            }
            ++guardados;
            const qint64 clave = l.toLongLong();
            EXPECT_FALSE(claves.contains(clave)) << "key " << clave << " given twice";
            claves.insert(clave);
        }
        EXPECT_TRUE(fallos.isEmpty()) << fallos.mid(0, 5).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().left(2000).toStdString();
        delete p;
    }
    EXPECT_EQ(guardados, kPuestos * kDocumentos);

    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Talones")).toLongLong(), kPuestos * kDocumentos);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT IdTalon) FROM Talones")).toLongLong(), kPuestos * kDocumentos);
    EXPECT_EQ(valor(QStringLiteral("SELECT max(IdTalon) FROM Talones")).toLongLong(), kPuestos * kDocumentos)
        << "keys are the maximum plus 1 without gaps";
    // Each workstation's amounts, 0,00 to 1999,99, were stored exactly.
    const qint64 porPuesto = valor(QStringLiteral("SELECT sum(Importe) FROM Talones")).toLongLong() / kPuestos;
    // In cents: document 1999 gives 199900 + 99 = 199999, and a full run adds up to 199999000 for
    // each workstation.
    qint64 esperado = 0;
    for (int i = 0; i < kDocumentos; ++i)
        esperado += qint64(i) * 100 + i % 100;
    EXPECT_EQ(porPuesto, esperado);
}

} // namespace
