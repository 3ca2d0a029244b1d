// The logon window's size follows its steps: whichever step shows, the
// window may take the size its layout asks for, and every button is whole
// inside it.
#include "LogonFixture.h"

#include "Capturas.h"
#include "Configuracion.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "frmLogon.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class LogonTamano : public LogonFixture {
protected:
    /// The administration ("Asociar Empresas") left with its Cancelar.
    static void alAdministrar()
    {
        Ventanas::alAbrir(QStringLiteral("frmEmpresas"), [](QDialog& d) {
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdCancelar")), Qt::LeftButton);
            return d.result();
        });
    }

    /// The window system never makes a window larger than its maximum size:
    /// that size holds what the layout asks for, the window has it, and every
    /// button shown lies whole inside it. Checked before and after the
    /// pending layout requests ran.
    static void cabe(QWidget& w, const char* paso)
    {
        for (const bool pendientes : {false, true}) {
            SCOPED_TRACE(std::string(paso) + (pendientes ? ", after the pending events" : ""));
            if (pendientes)
                QApplication::processEvents();
            const QSize pedido = w.layout()->totalSizeHint();
            EXPECT_GE(w.maximumWidth(), pedido.width());
            EXPECT_GE(w.maximumHeight(), pedido.height())
                << "maximum " << w.maximumHeight() << ", asked " << pedido.height();
            EXPECT_GE(w.width(), w.layout()->totalMinimumSize().width());
            EXPECT_GE(w.height(), w.layout()->totalMinimumSize().height());
            EXPECT_LE(w.height(), w.maximumHeight());
            for (QPushButton* b : w.findChildren<QPushButton*>()) {
                if (!b->isVisibleTo(&w))
                    continue;
                const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
                EXPECT_TRUE(QRect(QPoint(0, 0), w.maximumSize().boundedTo(w.size())).contains(r))
                    << b->objectName().toStdString();
            }
        }
    }
};

} // namespace

TEST_F(LogonTamano, EveryStepFitsTheWindowAndItsButtonsShowWhole)
{
    auto w = cargar();
    cabe(*w, "a fresh start");

    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    cabe(*w, "the company step");

    alAdministrar();
    QTest::mouseClick(hijo<QPushButton>(*w, "cmdAdministrar"), Qt::LeftButton);
    ASSERT_TRUE(pasoEmpresa(*w));
    cabe(*w, "back from the administration to the company step");

    QTest::mouseClick(hijo<QPushButton>(*w, "cmdCancelar"), Qt::LeftButton);
    ASSERT_FALSE(pasoEmpresa(*w));
    cabe(*w, "back to the user step");

    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    cabe(*w, "the company step again");
}

// The system administrator goes to the administration from the user step and
// comes back to the logon.
TEST_F(LogonTamano, TheAdministratorComesBackFromTheAdministrationToAWindowThatFits)
{
    auto w = cargar();
    Ventanas::alAbrir(QStringLiteral("FrmConfirmPasword"), [](QDialog& d) {
        for (const char* caja : {"txtPassword", "txtConfirmar"})
            d.findChild<QLineEdit*>(QString::fromLatin1(caja))->setText(QStringLiteral("Nueva2026"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
        return d.result();
    });
    alAdministrar();
    entrar(*w, Tools::strUsuarioAdministrador(), Tools::strPasswordAdministrador());
    ASSERT_FALSE(w->findChild<QPushButton*>(QStringLiteral("CmdAceptarEmpresa"))->isHidden());
    cabe(*w, "back from the administration");
}

// Under a window system the hints may change once the window is shown (its
// style and fonts are applied then): the window follows them.
TEST_F(LogonTamano, TheWindowFollowsHintsThatChangeOnceItIsShown)
{
    auto w = cargar();
    QFont mayor = w->font();
    mayor.setPointSizeF(mayor.pointSizeF() * 1.25);
    w->setFont(mayor);
    QApplication::processEvents();
    cabe(*w, "a larger font");
}

class CapturaLogonTamano : public LogonTamano {};

// The company step after a visit to the administration, to be looked at.
TEST_F(CapturaLogonTamano, PasoEmpresa)
{
    auto w = cargar();
    entrar(*w, kCodUsuario, kPassword);
    ASSERT_TRUE(pasoEmpresa(*w));
    alAdministrar();
    QTest::mouseClick(hijo<QPushButton>(*w, "cmdAdministrar"), Qt::LeftButton);
    Capturas::guardar(w.get(), QStringLiteral("frmLogon_empresa"));
}
