#include "ObjetivosFuzz.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

// Every input kept under tests/fuzz/corpus/<target>/ (the seeds and whatever
// a fuzz run found) goes through its target's body again: none may crash or
// break the rule the body checks.
namespace {

class CorpusFuzzTest : public ZviTest {};

TEST_F(CorpusFuzzTest, KeptInputsPassThroughThePlainReaders)
{
    ObjetivosFuzz::preparar();
    const QByteArray registroAntes = qgetenv("ZVI_REGISTRY");
    int entradas = 0;
    for (const ObjetivosFuzz::Entrada& e : ObjetivosFuzz::todos()) {
        const QDir dir(sourcePath(QStringLiteral("tests/fuzz/corpus/") + QString::fromUtf8(e.nombre)));
        const QStringList ficheros = dir.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(ficheros.isEmpty()) << e.nombre << " has no kept inputs";
        for (const QString& nombre : ficheros) {
            QFile f(dir.filePath(nombre));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nombre.toStdString();
            EXPECT_EQ(e.objetivo(f.readAll()), QString()) << e.nombre << "/" << nombre.toStdString();
            ++entradas;
        }
    }
    EXPECT_GT(entradas, 0);
    if (registroAntes.isNull())
        qunsetenv("ZVI_REGISTRY");
    else
        qputenv("ZVI_REGISTRY", registroAntes);
}

} // namespace
