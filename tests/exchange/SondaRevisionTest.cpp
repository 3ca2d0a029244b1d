// A send cut once it had exchanged names with the clerk's chosen file, what
// came out being another workstation's file, where that file cannot be told
// to be what came out (its note gone, as a backup put the folder back
// without it, or a file system that keeps no birth time): the send ends
// named or marked, never both, and the other file is not lost.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class SondaRevision : public ExportacionConHijas {
protected:
  static QString copiaRegistrada() {
    return gdbDatos
        ->consulta(QStringLiteral(
            "SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC"))
        .value(0)
        .toString();
  }
  void probar(bool sinNota, bool sinNacimiento);
};

} // namespace

TEST_F(SondaRevision,
       ASendExchangedWithAnotherFileThatCannotBeToldIsNeverBothNamedAndMarked) {
  struct Caso {
    const char *nombre;
    bool sinNota;
    bool sinNacimiento;
  };
  const Caso casos[] = {
      {"the note is gone", true, false},
      {"no birth time", false, true},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    vaciar();
    probar(c.sinNota, c.sinNacimiento);
  }
}

void SondaRevision::probar(bool sinNota, bool sinNacimiento) {
  const QString elegido =
      QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
  const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
  {
    QFile f(elegido);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArrayLiteral("el anterior\r\n"));
  }
  MsgBox::setStrict(false);
  ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaIntercambiado,
                       {{QStringLiteral("ZVI_EXPORTAR_ELEGIDO"), elegido}}));
  const QString copia = copiaRegistrada();
  const QDir dir(carpetaExport);
  const QStringList fuera =
      dir.entryList(QDir::Files | QDir::Hidden)
          .filter(QRegularExpression(QStringLiteral("\\.tmp$")));
  ASSERT_EQ(fuera.size(), 1);
  {
    // Another workstation had given the name to its own file just before.
    QFile f(dir.filePath(fuera.first()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(otro);
  }
  const QStringList notas =
      dir.entryList(QDir::Files | QDir::Hidden)
          .filter(QRegularExpression(QStringLiteral("\\.salido$")));
  ASSERT_EQ(notas.size(), 1);
  if (sinNota) {
    ASSERT_TRUE(QFile::remove(dir.filePath(notas.first())));
  }

  if (sinNacimiento)
    FicheroEnvioTemporal::fijarIdentidadLeida(
        [](const FicheroEnvioTemporal::Identidad &i) {
          return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo, 0};
        });
  const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
  FicheroEnvioTemporal::fijarIdentidadLeida({});
  const bool marcado = CHistoricosCtrl::sinFicheroEnvio(copia);
  const bool nombrado = leer(elegido) == completo;
  EXPECT_NE(marcado, nombrado) << "marked " << marcado << ", named " << nombrado
                               << ": " << hecho.texto().toStdString();
  bool otroQueda = false;
  for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden))
    otroQueda = otroQueda || leer(dir.filePath(n)) == otro;
  EXPECT_TRUE(otroQueda) << dir.entryList(QDir::Files | QDir::Hidden)
                                .join(QLatin1Char(' '))
                                .toStdString();
  // Named, the file in doubt is kept hidden beside it (it may be a copy of
  // a send the bank has), and the clerk hears where.
  if (nombrado) {
    const QString aparte = dir.filePath(QStringLiteral(".envio.csb.dudoso"));
    EXPECT_EQ(leer(aparte), otro);
    EXPECT_TRUE(hecho.texto().contains(QDir::toNativeSeparators(aparte)))
        << hecho.texto().toStdString();
  }
  // Nothing that came out of his name takes it again in a later run.
  CExportImport::completarEnviosPendientes();
  EXPECT_EQ(leer(elegido) == otro, false);
}
