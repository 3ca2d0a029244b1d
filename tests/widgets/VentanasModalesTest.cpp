/*
 * Opens dialogs through Ventanas::modal while handlers queued beforehand play the user, so nothing
 * waits for real input. A handler is queued under a window's object name, runs while that window
 * is open, and its return value becomes the result of the modal call. Message boxes and closed
 * windows go into one shared record, which the tests read in order. Besides that route, the tests
 * cover a missing handler, the width a title bar needs, and which window is active after a dialog
 * closes.
 */
#include "MsgBox.h"
#include "Ocupacion.h"
#include "Ventanas.h"

#include "VentanaTest.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>

namespace {

// A small window opened modally by another one (as logon → password change).
class frmPrueba : public QDialog {
public:
    // Without a layout both children start at the window's origin, so the button is moved 40
    // pixels down, clear of the text box.
    explicit frmPrueba(QWidget* parent = nullptr)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmPrueba"));
        setWindowTitle(QStringLiteral("Cambio de clave"));
        txtNombre->setObjectName(QStringLiteral("txtNombre"));
        cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
        cmdAceptar->move(0, 40);
        // An empty name shows a box and leaves the window open; only a filled one reaches
        // accept(). The test below uses both paths in a single opening.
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
    // The answer and the handler are queued before modal() is called, because the handler and the
    // box inside it run during that call.
    MsgBox::nextAnswer(vb::vbOK);
    Ventanas::alAbrir(QStringLiteral("frmPrueba"), [&](QDialog& d) {
        superior = Ocupacion::ventanaSuperior();
        EXPECT_TRUE(d.isVisible());
        auto* aceptar = d.findChild<QPushButton*>(QStringLiteral("cmdAceptar"));
        QTest::mouseClick(aceptar, Qt::LeftButton); // refused: the box of the window itself
        QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("txtNombre")), QStringLiteral("ANA"));
        QTest::mouseClick(aceptar, Qt::LeftButton);
        // The second click reached accept(), so result() is Accepted by now, and this is what
        // modal() returns.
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
    // This handler is queued first but its window opens second. A plain first-in queue would give
    // it to frmPrueba; matching by name leaves it pending (count 1) until otra opens and returns
    // its 7.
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
    // With nobody to drive the window, the call comes back as Rejected and leaves an infraction
    // naming the window, while the opening itself is still recorded.
    EXPECT_EQ(Ventanas::modal(dlg), QDialog::Rejected);
    const QStringList infracciones = MsgBox::tomarInfracciones();
    ASSERT_EQ(infracciones.size(), 1);
    EXPECT_EQ(infracciones.first(), QStringLiteral("no handler queued for the window frmPrueba"));
    EXPECT_EQ(shown().size(), 1);
}

// A window is at least as wide as its title bar needs, whatever rules its
// size; a window already placed keeps its centre, and a second opening does
// not widen it again.
TEST_F(VentanasModales, AWindowIsAsWideAsItsTitleNeeds)
{
    const QString titulo = QStringLiteral("Selección de Lectora de Cheques y de su configuración");
    struct Caso {
        const char* nombre;
        std::function<void(QDialog&)> preparar;
    };
    const auto etiqueta = [](QDialog& d) { return new QLabel(QStringLiteral("Sí"), &d); };
    // Each case sets the dialog's size by a different rule, since widening has to work against
    // whatever holds the size: a fixed size, a layout or nothing.
    const Caso casos[] = {
        {"fixed size, no layout", [](QDialog& d) { d.setFixedSize(120, 80); }},
        {"column, default rule",
         [&](QDialog& d) { (new QVBoxLayout(&d))->addWidget(etiqueta(d)); }},
        {"column, fixed-size rule",
         [&](QDialog& d) {
             auto* l = new QVBoxLayout(&d);
             l->addWidget(etiqueta(d));
             // With this constraint the layout keeps the window fixed at its size hint, so a plain
             // resize of the window would not last.
             l->setSizeConstraint(QLayout::SetFixedSize);
         }},
        {"grid fixed at its hint",
         [&](QDialog& d) {
             auto* g = new QGridLayout(&d);
             g->addWidget(etiqueta(d), 0, 0);
             g->addWidget(etiqueta(d), 0, 1);
             d.setFixedSize(d.sizeHint());
         }},
        {"row, placed",
         [&](QDialog& d) {
             (new QHBoxLayout(&d))->addWidget(etiqueta(d));
             d.adjustSize();
             // Moving the dialog sets WA_Moved, which is how the loop below recognises a window
             // that has been placed and must keep its centre.
             d.move(200, 150);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDialog d;
        d.setObjectName(QStringLiteral("frmTitulo"));
        d.setWindowTitle(titulo);
        c.preparar(d);
        const int necesario = Ventanas::anchoTitulo(d);
        EXPECT_GT(necesario, d.fontMetrics().horizontalAdvance(titulo) + 3 * d.fontMetrics().height())
            << "the title, the window's icon and its buttons";
        const bool colocada = d.testAttribute(Qt::WA_Moved);
        const int centro = d.geometry().center().x();
        QList<int> anchos;
        // The same dialog is opened twice: if the extra width were added to the current width and
        // not compared with it, the second opening would come out wider.
        for (int vez = 0; vez < 2; ++vez) {
            Ventanas::alAbrir(QStringLiteral("frmTitulo"), [&](QDialog& v) {
                // Pending layout work is carried out first, so the width measured is the one the
                // user would see.
                QApplication::processEvents();
                anchos << v.width();
                if (colocada) {
                    // Widening shares the extra pixels between both sides, so a few pixels of
                    // rounding are tolerated.
                    EXPECT_LE(std::abs(v.geometry().center().x() - centro), 3);
                }
                return int(QDialog::Accepted);
            });
            Ventanas::modal(d);
        }
        ASSERT_EQ(anchos.size(), 2);
        EXPECT_GE(anchos[0], necesario);
        EXPECT_EQ(anchos[1], anchos[0]) << "opened again";
    }
    QDialog corto;
    corto.setObjectName(QStringLiteral("frmTitulo"));
    corto.setWindowTitle(QStringLiteral("Aviso"));
    auto* l = new QVBoxLayout(&corto);
    // Eighty characters make the content wider than the title "Aviso" needs, so the layout's own
    // hint must decide the width.
    l->addWidget(new QLabel(QString(80, QLatin1Char('x')), &corto));
    const int ancho = corto.sizeHint().width();
    Ventanas::alAbrir(QStringLiteral("frmTitulo"), [&](QDialog& v) {
        EXPECT_EQ(v.width(), ancho) << "a short title changes nothing";
        return int(QDialog::Accepted);
    });
    Ventanas::modal(corto);
}

// The window that opened another is active again once that one closes, so
// that its keys (Alt and a menu's letter) work without a click.
TEST_F(VentanasModales, TheOpeningWindowIsActiveAgainWhenTheWindowCloses)
{
    QWidget principal;
    principal.setObjectName(QStringLiteral("frmPrincipal"));
    principal.resize(300, 200);
    principal.show();
    principal.activateWindow();
    QApplication::processEvents();
    // Without an active main window at the start, the later checks would say nothing about getting
    // activation back.
    ASSERT_EQ(QApplication::activeWindow(), &principal);
    for (const bool conPadre : {true, false}) {
        SCOPED_TRACE(conPadre ? "a child of the window" : "a window without a parent");
        frmPrueba dlg(conPadre ? &principal : nullptr);
        QWidget* activaDentro = nullptr;
        Ventanas::alAbrir(QStringLiteral("frmPrueba"), [&](QDialog& d) {
            d.activateWindow();
            QApplication::processEvents();
            // Noted from inside the handler, because the dialog is already closed when modal()
            // returns.
            activaDentro = QApplication::activeWindow();
            d.reject();
            return d.result();
        });
        Ventanas::modal(dlg);
        EXPECT_EQ(activaDentro, &dlg);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &principal);
    }
}
