#include "MsgBox.h"
#include "Ocupacion.h"
#include "Ventanas.h"

#include "VentanaTest.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A small window opened modally by another one (as logon → password change).
class frmPrueba : public QDialog {
public:
    explicit frmPrueba(QWidget* parent = nullptr)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmPrueba"));
        setWindowTitle(QStringLiteral("Cambio de clave"));
        txtNombre->setObjectName(QStringLiteral("txtNombre"));
        cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
        cmdAceptar->move(0, 40);
        Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, [this] {
            if (txtNombre->text().isEmpty()) {
                MsgBox::Show(QStringLiteral("Falta el nombre"), vb::vbExclamation);
                return;
            }
            accept();
        });
    }
    QLineEdit* txtNombre = new QLineEdit(this);
    QPushButton* cmdAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
};

} // namespace

class VentanasModales : public VentanaTest {};

TEST_F(VentanasModales, AWindowIsDrivenThroughTheSeamAndRecorded)
{
    frmPrueba dlg;
    const QObject* superior = nullptr;
    MsgBox::nextAnswer(vb::vbOK);
    Ventanas::alAbrir(QStringLiteral("frmPrueba"), [&](QDialog& d) {
        superior = Ocupacion::ventanaSuperior();
        EXPECT_TRUE(d.isVisible());
        auto* aceptar = d.findChild<QPushButton*>(QStringLiteral("cmdAceptar"));
        QTest::mouseClick(aceptar, Qt::LeftButton); // refused: the box of the window itself
        QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("txtNombre")), QStringLiteral("ANA"));
        QTest::mouseClick(aceptar, Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(Ventanas::modal(dlg), QDialog::Accepted);
    EXPECT_EQ(superior, &dlg);
    EXPECT_EQ(Ocupacion::dialogos(), 0);
    EXPECT_EQ(dlg.txtNombre->text(), QStringLiteral("ANA"));
    EXPECT_FALSE(dlg.isVisible());

    // In the order a user saw them: the box inside, then the window's end.
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown()[0].text, QStringLiteral("Falta el nombre"));
    EXPECT_EQ(shown()[1].kind, MsgBox::Kind::Window);
    EXPECT_EQ(shown()[1].text, QStringLiteral("frmPrueba"));
    EXPECT_EQ(shown()[1].title, QStringLiteral("Cambio de clave"));
    EXPECT_EQ(shown()[1].answer, QDialog::Accepted);
}

TEST_F(VentanasModales, HandlersAreTakenByTheWindowsName)
{
    frmPrueba uno;
    QDialog otra;
    otra.setObjectName(QStringLiteral("frmOtra"));
    Ventanas::alAbrir(QStringLiteral("frmOtra"), [](QDialog&) { return 7; });
    Ventanas::alAbrir(QStringLiteral("frmPrueba"), [](QDialog& d) {
        d.reject();
        return d.result();
    });
    EXPECT_EQ(Ventanas::modal(uno), QDialog::Rejected);
    EXPECT_EQ(Ventanas::pendientes(), 1);
    EXPECT_EQ(Ventanas::modal(otra), 7);
    EXPECT_EQ(Ventanas::pendientes(), 0);
}

TEST_F(VentanasModales, AWindowWithoutAHandlerIsAnInfractionNotAHang)
{
    frmPrueba dlg;
    EXPECT_EQ(Ventanas::modal(dlg), QDialog::Rejected);
    const QStringList infracciones = MsgBox::tomarInfracciones();
    ASSERT_EQ(infracciones.size(), 1);
    EXPECT_EQ(infracciones.first(), QStringLiteral("no handler queued for the window frmPrueba"));
    EXPECT_EQ(shown().size(), 1);
}
