// The box that tells what the recovery of sends cut short did after a
// logon: it belongs to the main window and comes once the logon window is
// gone.

#include "../shell/ShellFixture.h"

#include "CExportImport.h"
#include "EnvioEnCursoPrueba.h"
#include "EnviosEnCurso.h"
#include "PuestoEnvio.h"
#include "TransaccionBD.h"
#include "InstalarExchange.h"
#include "VariablesGlobales.h"
#include "frmZVI.h"
#include "modCapturar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

/// Shows nothing: notes each box, the window it belongs to and whether the
/// logon window was on screen under it.
class PresentadorNotas : public PresentadorDialogos {
public:
    struct Nota {
        QString texto;
        QString ventana; // the objectName of the box's window, "" for none
        bool conLogon = false;
    };
    int mensaje(const QString& text, int, const QString&, QWidget* parent) override
    {
        bool logon = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            logon = logon || (w->objectName() == QLatin1String("frmLogon") && w->isVisible());
        notas.push_back({text, parent ? parent->window()->objectName() : QString(), logon});
        return vb::vbOK;
    }
    QString entrada(const QString&, const QString&, const QString&, bool* ok, QWidget*) override
    {
        if (ok)
            *ok = false;
        return QString();
    }
    QString abrirFichero(const QString&, const QString&, const QString&, QWidget*, const QString&) override
    {
        return QString();
    }
    QString guardarFichero(const QString&, const QString&, const QString&, QWidget*, bool) override
    {
        return QString();
    }
    QString carpeta(const QString&, const QString&, QWidget*) override { return QString(); }

    std::vector<Nota> notas;
};

class RecuperacionTrasLogon : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        VentanasExchange::instalar();
    }
    void TearDown() override
    {
        frmZVI::reiniciarComandos();
        ShellTest::TearDown();
        const qint32 uno = 1;
        modCapturar::FinalizarCaptura(nullptr, uno);
    }
};

TEST_F(RecuperacionTrasLogon, TheRecoverysBoxBelongsToTheMainWindowAndComesOnceTheLogonIsGone)
{
    // A send recorded whose files are gone: the recovery marks it and says so.
    const QString copia = carpeta.file(QStringLiteral("hist160326.csb"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo, Importe) "
                                      "VALUES (900, ?, 'Remesa 900', '2026-03-01', 'ZVT', 0)"),
                       {kIdOrdenante});
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) "
                                      "VALUES (900, '2026-03-16', ?)"),
                       {copia});
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (900, 900)"));
    {
        // Its row of the journal of sends in progress; its files are gone.
        EnviosEnCurso::Fila fila =
            filaDeEnvio(QStringLiteral("900"), 900, QStringLiteral("900"), QStringLiteral("Remesa 900"));
        fila.copia = copia;
        apuntarEnvioEnCurso(fila, gdbDatos->ruta());
    }

    auto logon = std::make_unique<frmLogon>();
    logon->Cargar();
    logon->show();
    auto* cbo = logon->findChild<QComboBox*>(QStringLiteral("cboUsuario"));
    cbo->setCurrentIndex(cbo->findText(kCodUsuario));
    logon->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(kPassword);
    QTest::mouseClick(logon->findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
    ASSERT_FALSE(logon->findChild<QGroupBox*>(QStringLiteral("fraEmpresa"))->isHidden());

    PresentadorNotas presentador;
    MsgBox::setScripted(false);
    MsgBox::fijarPresentador(&presentador);
    QTest::mouseClick(logon->findChild<QPushButton*>(QStringLiteral("CmdAceptarEmpresa")), Qt::LeftButton);
    ASSERT_NE(ventana("frmZVI"), nullptr);
    // The box comes once the main window is on the screen.
    for (int i = 0; i < 50 && presentador.notas.empty(); ++i)
        QCoreApplication::processEvents();
    MsgBox::fijarPresentador(nullptr);
    MsgBox::setScripted(true);

    ASSERT_EQ(presentador.notas.size(), 1u);
    EXPECT_TRUE(presentador.notas[0].texto.startsWith(QStringLiteral("No se pudo completar el envío del 16/03/2026 "
                                                                     "de las remesas Remesa 900")))
        << presentador.notas[0].texto.toStdString();
    EXPECT_EQ(presentador.notas[0].ventana, QStringLiteral("frmZVI"));
    EXPECT_FALSE(presentador.notas[0].conLogon) << "the logon window was still on screen under the box";
}

} // namespace
