// The export window when a Generar fails or the remittances change under it:
// a send left recorded and pending (an error that may pass, or a take-back
// held off) is told as such and the list is read again; a send recorded
// elsewhere after the click, or a remittance changed while its file is
// written, refuses the export.
#include "../shell/frmZVIFixture.h"

#include "BaseDatos.h"
#include "CExportImport.h"
#include "FicheroEnvioTemporal.h"
#include "FrmExportacion.h"
#include "TablaTextos.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmCuadreRemesa.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string_view>

namespace {

const QString kZvn = QStringLiteral("ZELVARONE SOBRE EL UMBRAL");

QString g_carpetaExport;
int g_error = EIO; // what the send folder answers

/// The send folder answers as a share may: `g_error` for every name.
int compartidaQueFalla(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (QDir(f.absolutePath()) == QDir(g_carpetaExport) && !f.fileName().startsWith(QLatin1Char('.'))) {
        errno = g_error;
        return -1;
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

class FrmExportacionFallida : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n164=n\r\n");
        g_carpetaExport = gstrDirExportacion;
        v = std::make_unique<FrmExportacion>();
        ASSERT_TRUE(v->Form_Load());
    }
    void TearDown() override
    {
        CExportImport::alPaso() = nullptr;
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        g_error = EIO;
        v.reset();
        frmZVIFixture::TearDown();
    }
    static qint64 id(const QString& descripcion)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE Descripcion = ?"), {descripcion})
            .value(0)
            .toLongLong();
    }
    QStringList filas() const
    {
        QStringList out;
        for (int r = 1; r <= v->SprRemesas->MaxRows(); ++r)
            out << v->SprRemesas->GetText(2, r);
        return out;
    }
    QStringList seleccionadas() const
    {
        QStringList out;
        for (int r : v->SprRemesas->SelectedRows())
            out << v->SprRemesas->GetText(2, r);
        return out;
    }
    void seleccionar(const QString& descripcion)
    {
        v->SprRemesas->ClearSelection();
        const int r = int(filas().indexOf(descripcion)) + 1;
        ASSERT_GT(r, 0);
        v->SprRemesas->setRow(r);
        v->SprRemesas->setSelModeSelected(true);
    }
    static QStringList entradas(const QString& c)
    {
        return QDir(c).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static qint64 envios(qint64 remesa)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = ?"), {remesa})
            .value(0)
            .toLongLong();
    }

    /// One box, the failure's own words first and then the text `textoId`
    /// naming the send's temporary file and history copy, both kept; the
    /// send recorded, its remittance gone from the pending list and the
    /// selection: another Generar would not send it twice.
    void dichoPendienteConSusFicheros(const QString& prefijo, int textoId)
    {
        ASSERT_EQ(MsgBox::shown().size(), 1);
        const QString texto = MsgBox::shown().first().text;
        const QStringList temporales = entradas(gstrDirExportacion);
        ASSERT_EQ(temporales.size(), 1);
        EXPECT_TRUE(texto.startsWith(prefijo)) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(LoadResString(textoId).arg(
            QDir(gstrDirExportacion).filePath(temporales.first()),
            QDir(gstrDirHistorico).filePath(QStringLiteral("hist160326.csb")))))
            << texto.toStdString();
        EXPECT_EQ(envios(id(kZvn)), 1);
        EXPECT_FALSE(filas().contains(kZvn));
        EXPECT_EQ(seleccionadas(), QStringList());
    }

    std::unique_ptr<FrmExportacion> v;
};

TEST_F(FrmExportacionFallida, ASendThatFailedAndCouldNotBeTakenBackIsToldPendingAndTheListIsReadAgain)
{
    // A right refused, which a second try would meet again: the send is
    // taken back, were it not for another workstation's lock, met soon; it
    // takes the write lock once the send file was refused, and keeps it
    // longer than the take-back waits.
    g_error = EACCES;
    gdbDatos->fijarEsperaConexion(50);
    std::unique_ptr<BaseDatos> otra;
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::string_view(paso) != "fallido" || otra)
            return;
        otra = BaseDatos::abrir(rutaBD, clave());
        otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    };
    FicheroEnvioTemporal::fijarRenombrar(&compartidaQueFalla);
    seleccionar(kZvn);
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    CExportImport::alPaso() = nullptr;
    ASSERT_NE(otra, nullptr);
    otra->ejecutar(QStringLiteral("ROLLBACK"));
    otra.reset();

    dichoPendienteConSusFicheros(QStringLiteral("Error 70: Permiso denegado: '"), 11582);
}

// The share answers an error that may pass, and the send file has no name:
// the send is not taken back. It stays recorded and pending with its files,
// the box says so, the list is read again, and the next recovery finishes it.
TEST_F(FrmExportacionFallida, ASendWhoseNamingFailedWithAnErrorThatMayPassIsToldPendingAndTheListIsReadAgain)
{
    FicheroEnvioTemporal::fijarRenombrar(&compartidaQueFalla);
    seleccionar(kZvn);
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    FicheroEnvioTemporal::fijarRenombrar(nullptr);

    dichoPendienteConSusFicheros(QStringLiteral("Error 57: Error de E/S en '"), 11558);

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(luego.terminados.size(), 1) << luego.texto().toStdString();
    EXPECT_EQ(envios(id(kZvn)), 1);
    EXPECT_EQ(QDir(gstrDirExportacion).entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("160326.csb")})
        << entradas(gstrDirExportacion).join(QLatin1Char(' ')).toStdString();
}

TEST_F(FrmExportacionFallida, ASendRecordedElsewhereWhileTheBalanceDialogWaitsRefusesTheExport)
{
    // Declared above its documents, it opens the balance dialog.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Remesas SET Importe = Importe + 100 WHERE IdRemesa = ?"), {id(kZvn)});
    v->CargarSpreadRemesas();
    seleccionar(kZvn);
    // While the clerk reads the balance dialog, another workstation sends
    // the remittance.
    Ventanas::alAbrir(QStringLiteral("frmCuadreRemesa"), [this](QDialog& d) {
        std::unique_ptr<BaseDatos> otra = BaseDatos::abrir(rutaBD, clave());
        const int nivel = otra->abrirNivel();
        otra->ejecutar(QStringLiteral("INSERT INTO Historicos (FechaGeneracion, Descripcion) "
                                      "VALUES ('2026-03-16', 'otro.csb')"));
        otra->ejecutar(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) "
                                      "SELECT ?, max(IdHistorico) FROM Historicos"),
                       {id(kZvn)});
        otra->confirmarNivel(nivel);
        auto& c = static_cast<frmCuadreRemesa&>(d);
        QTest::mouseClick(c.optNoCuadrar, Qt::LeftButton, {}, QPoint(6, c.optNoCuadrar->height() / 2));
        QTest::mouseClick(c.cmdAceptar, Qt::LeftButton);
        return c.result();
    });
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);

    // The balance dialog, then the refusal.
    ASSERT_EQ(MsgBox::shown().size(), 2) << MsgBox::shown().last().text.toStdString();
    EXPECT_EQ(MsgBox::shown().first().kind, MsgBox::Kind::Window);
    EXPECT_TRUE(MsgBox::shown().last().text.endsWith(LoadResString(11577).arg(kZvn)))
        << MsgBox::shown().last().text.toStdString();
    EXPECT_EQ(envios(id(kZvn)), 1);
    EXPECT_EQ(entradas(gstrDirExportacion), QStringList());
}

// Another workstation changes a document of the remittance while its send
// file is written: the export refuses, nothing is written or recorded, the
// remittance stays in the list, and Generar again sends it as it is now.
TEST_F(FrmExportacionFallida, ARemittanceChangedElsewhereWhileItsFileIsWrittenIsNotSentAndGenerarAgainSendsIt)
{
    const qint64 remesa = id(kZvn);
    CExportImport::alPaso() = [this, remesa](const char* paso) {
        if (std::string_view(paso) != "escrito")
            return;
        std::unique_ptr<BaseDatos> otra = BaseDatos::abrir(rutaBD, clave());
        otra->ejecutar(QStringLiteral("UPDATE Talones SET Importe = Importe + 1 WHERE IdTalon = "
                                      "(SELECT min(IdTalon) FROM Talones WHERE IdRemesa = ? AND Estado = 1)"),
                       {remesa});
    };
    seleccionar(kZvn);
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    CExportImport::alPaso() = nullptr;

    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_TRUE(MsgBox::shown().last().text.endsWith(LoadResString(11527).arg(kZvn)))
        << MsgBox::shown().last().text.toStdString();
    EXPECT_EQ(envios(remesa), 0);
    EXPECT_EQ(entradas(gstrDirExportacion), QStringList());
    EXPECT_TRUE(filas().contains(kZvn));
    EXPECT_TRUE(v->CmdGenera->isEnabled());

    // Its declared amount is a cent short now: he sends it unbalanced.
    Ventanas::alAbrir(QStringLiteral("frmCuadreRemesa"), [](QDialog& d) {
        auto& c = static_cast<frmCuadreRemesa&>(d);
        QTest::mouseClick(c.optNoCuadrar, Qt::LeftButton, {}, QPoint(6, c.optNoCuadrar->height() / 2));
        QTest::mouseClick(c.cmdAceptar, Qt::LeftButton);
        return c.result();
    });
    MsgBox::reset();
    MsgBox::setStrict(false);
    seleccionar(kZvn);
    QTest::mouseClick(v->CmdGenera, Qt::LeftButton);
    EXPECT_EQ(envios(remesa), 1);
    EXPECT_EQ(QDir(gstrDirExportacion).entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("160326.csb")});
    EXPECT_FALSE(filas().contains(kZvn));
}

} // namespace
