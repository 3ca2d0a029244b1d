// Every kept input of the send-file reader's fuzz target (its seeds and
// whatever a fuzz run found, under tests/fuzz/corpus/envio/) goes through
// the import again: none may fail or break the body's rules.

#include "../fuzz/ObjetivoEnvio.h"
#include "ImportacionFixture.h"

#include <QDir>

namespace {

class CorpusFuzzEnvio : public ImportacionTest {};

TEST_F(CorpusFuzzEnvio, KeptInputsOfTheSendFileReaderPassThroughTheImport)
{
    MsgBox::setStrict(false); // a box an odd file brings up takes its default button
    const QDir dir(sourcePath(QStringLiteral("tests/fuzz/corpus/envio")));
    const QStringList ficheros = dir.entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(ficheros.isEmpty());
    for (const QString& nombre : ficheros) {
        QFile f(dir.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nombre.toStdString();
        EXPECT_EQ(ObjetivoEnvio::leer(f.readAll()), QString()) << nombre.toStdString();
    }
    EXPECT_EQ(uno("SELECT count(*) FROM Talones"), 0) << "every run is rolled back";
    MsgBox::reset();
}

} // namespace
