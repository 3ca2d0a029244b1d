// The dialogs shown for real: the filter a file dialog opens on, where a box
// opens and how wide it is.
#include "DialogosQt.h"
#include "EntradaX.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "Ventanas.h"

#include "VentanaTest.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <cstdlib>
#include <algorithm>
#include <functional>

class DialogosQtTest : public VentanaTest {};

TEST_F(DialogosQtTest, AnOpenFileDialogOpensOnTheChosenFilter)
{
    const QString filtros = QStringLiteral("Todos los Archivos (*);;Archivos DAT (*.dat)");
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("Archivos DAT (*.dat)"), QStringLiteral("Archivos DAT (*.dat)")},
        {QString(), QStringLiteral("Todos los Archivos (*)")},
    };
    for (const auto& [elegido, esperado] : casos) {
        SCOPED_TRACE(elegido.toStdString());
        QString visto;
        // The dialog is read and closed from its own event loop, as soon as it is up.
        QTimer espera;
        int vueltas = 0;
        QObject::connect(&espera, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                    visto = d->selectedNameFilter();
                    d->reject();
                    return;
                }
            if (++vueltas > 500) {
                espera.stop();
                ADD_FAILURE() << "the dialog did not open";
            }
        });
        espera.start(10);
        DialogosQt dialogos;
        const QString fichero = dialogos.abrirFichero(QStringLiteral("Abrir"), carpeta.path(), filtros, nullptr, elegido);
        espera.stop();
        EXPECT_TRUE(fichero.isEmpty()) << "cancelled";
        EXPECT_EQ(visto, esperado);
    }
}

// Whatever the system's locale (a bare "C" where Spanish is not installed),
// the file dialog writes its files' dates and sizes in Spanish, and no column
// cuts its heading or its texts.
TEST_F(DialogosQtTest, AFileDialogListsDatesInSpanishWithEveryColumnWhole)
{
    const QDateTime cuando(QDate(2026, 3, 5), QTime(9, 7));
    {
        QFile f(carpeta.write(QStringLiteral("PROVEEDO.dat"), QByteArray(2000, 'x')));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(cuando, QFileDevice::FileModificationTime));
    }
    QString fecha;
    QStringList cortadas;
    bool leido = false;
    QTimer espera;
    int vueltas = 0;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        QFileDialog* d = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible())
                d = f;
        if (++vueltas > 500) {
            espera.stop();
            if (d)
                d->reject();
            return;
        }
        auto* vista = d ? d->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (!vista)
            return;
        const QModelIndexList fila = vista->model()->match(vista->model()->index(0, 0, vista->rootIndex()),
                                                           Qt::DisplayRole, QStringLiteral("PROVEEDO.dat"));
        if (fila.isEmpty())
            return;
        fecha = fila.first().siblingAtColumn(3).data().toString();
        QHeaderView* cabecera = vista->header();
        const QAbstractItemView* celdas = vista;
        QStringList cortas;
        // Wide enough for its heading and texts, and whole within the list
        // as it opens, with no scrolling sideways.
        for (int c = 0; c < cabecera->count(); ++c)
            if (!cabecera->isSectionHidden(c)
                && (cabecera->sectionSize(c) < std::max(cabecera->sectionSizeHint(c), celdas->sizeHintForColumn(c))
                    || cabecera->sectionViewportPosition(c) < 0
                    || cabecera->sectionViewportPosition(c) + cabecera->sectionSize(c) > vista->viewport()->width()))
                cortas << vista->model()->headerData(c, Qt::Horizontal).toString();
        // The folder's load may still be under way.
        if (!cortas.isEmpty() && vueltas < 300)
            return;
        cortadas = cortas;
        leido = true;
        espera.stop();
        d->reject();
    });
    espera.start(10);
    DialogosQt dialogos;
    dialogos.abrirFichero(QStringLiteral("Importar"), carpeta.path(), QStringLiteral("Todos los Archivos (*)"), nullptr,
                          QString());
    espera.stop();
    ASSERT_TRUE(leido) << "the dialog did not list the file";
    EXPECT_EQ(fecha, QLocale(QLocale::Spanish, QLocale::Spain).toString(cuando, QLocale::ShortFormat));
    EXPECT_EQ(cortadas, QStringList());
}

namespace {

/// Runs `abrir`, which shows a real box, and hands the box to `leer` as soon
/// as it is up, from its own event loop; then the box is closed.
void leerAlAparecer(const std::function<void()>& abrir, const std::function<void(QDialog&)>& leer)
{
    QTimer espera;
    int vueltas = 0;
    bool visto = false;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                espera.stop();
                visto = true;
                leer(*d);
                if (d->isVisible())
                    d->reject();
                return;
            }
        if (++vueltas > 500)
            espera.stop();
    });
    espera.start(10);
    abrir();
    espera.stop();
    EXPECT_TRUE(visto) << "the box did not open";
}

} // namespace

// A box with no window to stand over (none given, or one not shown yet, as
// at start-up) opens centred on the screen.
TEST_F(DialogosQtTest, ABoxWithoutAWindowOnScreenOpensCentredOnTheScreen)
{
    QWidget sinMostrar;
    sinMostrar.setGeometry(0, 0, 200, 150);
    const QPoint centro = QGuiApplication::primaryScreen()->availableGeometry().center();
    DialogosQt dialogos;
    for (QWidget* padre : {static_cast<QWidget*>(nullptr), &sinMostrar}) {
        SCOPED_TRACE(padre ? "a parent not shown" : "no parent");
        const std::pair<const char*, std::function<void()>> cajas[] = {
            {"message",
             [&] { dialogos.mensaje(QStringLiteral("¿Importar el fichero?"), vb::vbYesNo, QStringLiteral("Talvenor"), padre); }},
            {"input",
             [&] { dialogos.entrada(QStringLiteral("Nombre"), QStringLiteral("Talvenor"), QString(), nullptr, padre); }},
        };
        for (const auto& [tipo, abrir] : cajas) {
            SCOPED_TRACE(tipo);
            leerAlAparecer(abrir, [&](QDialog& d) {
                const QPoint c = d.frameGeometry().center();
                EXPECT_LE(std::abs(c.x() - centro.x()), 50) << c.x() << " for " << centro.x();
                EXPECT_LE(std::abs(c.y() - centro.y()), 50) << c.y() << " for " << centro.y();
            });
        }
    }
}

// A box naming a long list (a hundred reads refused together as a window
// closes) fits on the screen: every line is in it, and its button is on the
// screen to be pressed.
TEST_F(DialogosQtTest, ABoxWithALongListFitsOnTheScreen)
{
    QStringList lineas{QStringLiteral("Estos 120 talones leídos por la lectora no se han grabado:")};
    for (int i = 1; i <= 120; ++i)
        lineas << QStringLiteral("- el número %1 de 1.234,56 euros").arg(i, 7, 10, QLatin1Char('0'));
    lineas << QStringLiteral("Vuelva a pasarlos por la lectora.");
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    DialogosQt dialogos;
    leerAlAparecer(
        [&] { dialogos.mensaje(lineas.join(QChar(13)), vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Talvenor"), nullptr); },
        [&](QDialog& d) {
            EXPECT_LE(d.frameGeometry().height(), pantalla.height());
            EXPECT_TRUE(pantalla.contains(d.frameGeometry().topLeft()));
            bool entera = false;
            for (const QLabel* l : d.findChildren<QLabel*>())
                entera = entera || (l->text().contains(lineas.first()) && l->text().contains(lineas.at(120))
                                    && l->text().contains(lineas.last()));
            EXPECT_TRUE(entera) << "every line in the box";
            const auto botones = d.findChildren<QPushButton*>();
            ASSERT_EQ(botones.size(), 1);
            const QRect boton(botones.first()->mapToGlobal(QPoint(0, 0)), botones.first()->size());
            EXPECT_TRUE(pantalla.contains(boton)) << "its button is off the screen";
        });
}

// A box is at least as wide as its title needs, however short its text.
TEST_F(DialogosQtTest, ABoxIsAsWideAsItsTitleNeeds)
{
    const QString titulo = QStringLiteral("Usuario/password incorrectos");
    DialogosQt dialogos;
    const std::pair<const char*, std::function<void()>> cajas[] = {
        {"message", [&] { dialogos.mensaje(QStringLiteral("No."), vb::vbOKOnly, titulo, nullptr); }},
        {"input", [&] { dialogos.entrada(QStringLiteral("N"), titulo, QString(), nullptr, nullptr); }},
    };
    for (const auto& [tipo, abrir] : cajas) {
        SCOPED_TRACE(tipo);
        leerAlAparecer(abrir, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), titulo);
            EXPECT_GE(d.width(), Ventanas::anchoTitulo(d));
        });
    }
}

// A key the clerk is holding as a box comes (the Return or Esc that moved
// on, a letter he was typing) is no answer to it: its repeats, as X sends
// them, leave the box up and type nothing into it; his next press answers.
TEST_F(DialogosQtTest, AKeyHeldAsABoxComesIsNoAnswerToIt)
{
    const struct {
        const char* nombre;
        Qt::Key tecla;
        const char* texto;
        bool marcada; // Qt marks the repeats; else each comes as a release and a press of one stamp
        bool entrada; // an input box, else a question
    } casos[] = {
        {"Return", Qt::Key_Return, "\r", false, false},
        {"Return, its repeats marked", Qt::Key_Return, "\r", true, false},
        {"Esc", Qt::Key_Escape, "\x1b", false, false},
        {"a letter, into an input box", Qt::Key_A, "a", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString texto = QString::fromLatin1(c.texto);
        QWidget ventana;
        auto* campo = new QLineEdit(&ventana);
        ventana.show();
        ventana.activateWindow();
        campo->setFocus();
        QApplication::processEvents();
        EntradaX::tecla(QEvent::KeyPress, c.tecla, Qt::NoModifier, texto, false, EntradaX::reloj() += 90);
        DialogosQt dialogos;
        int respuesta = 0;
        bool aceptada = false;
        bool sigue = false;
        bool contestada = false;
        QString escrito;
        const auto abrir = [&] {
            if (c.entrada)
                dialogos.entrada(QStringLiteral("Nombre"), QStringLiteral("Talvenor"), QString(), &aceptada, &ventana);
            else
                respuesta = dialogos.mensaje(QStringLiteral("¿Desea salir sin grabar?"), vb::vbYesNo | vb::vbQuestion,
                                             QStringLiteral("Talvenor"), &ventana);
        };
        leerAlAparecer(abrir, [&](QDialog& d) {
            d.activateWindow();
            QApplication::processEvents();
            // The first repeat comes the repeat delay after the press; the
            // program's clock goes on with X's.
            EntradaX::reloj() += EntradaX::kRetardoRepeticionMs - EntradaX::kIntervaloRepeticionMs;
            Reloj::avanzar(qint64(EntradaX::kRetardoRepeticionMs - EntradaX::kIntervaloRepeticionMs));
            for (int i = 0; i < 3; ++i) {
                Reloj::avanzar(qint64(EntradaX::kIntervaloRepeticionMs));
                const ulong instante = EntradaX::reloj() += EntradaX::kIntervaloRepeticionMs;
                if (!c.marcada)
                    EntradaX::tecla(QEvent::KeyRelease, c.tecla, Qt::NoModifier, texto, false, instante);
                EntradaX::tecla(QEvent::KeyPress, c.tecla, Qt::NoModifier, texto, c.marcada, instante);
                QApplication::processEvents();
            }
            sigue = d.isVisible();
            if (auto* linea = d.findChild<QLineEdit*>())
                escrito = linea->text();
            // He lets it go, and answers with Return; its release goes
            // where the keyboard is once the box is gone.
            EntradaX::tecla(QEvent::KeyRelease, c.tecla, Qt::NoModifier, texto, false, EntradaX::reloj() += 40);
            EntradaX::tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                            EntradaX::reloj() += 90);
            QApplication::processEvents();
            contestada = !d.isVisible();
            if (QWindow* teclado = EntradaX::ventanaConTeclado())
                EntradaX::teclaA(teclado, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                                 false, EntradaX::reloj() += 90);
        });
        EXPECT_TRUE(sigue) << "a repeat answered the box";
        EXPECT_EQ(escrito, QString()) << "a repeat typed into the box";
        EXPECT_TRUE(contestada) << "his press did not answer it";
        if (c.entrada)
            EXPECT_TRUE(aceptada);
        else
            EXPECT_EQ(respuesta, vb::vbYes) << "his Return takes the default button";
    }
}

// He answers a box with Return or Esc: the box closes on the press, and his
// answer brings the next box at once. X sends the key's release to the
// window under them, which that box blocks, and no widget gets it; the key
// is up all the same, and his next press of it answers the new box, be it
// as soon as he can have seen it or just when a held key would repeat.
TEST_F(DialogosQtTest, AKeyLetGoUnderTheNextBoxAnswersItAtItsNextPress)
{
    const struct {
        const char* nombre;
        Qt::Key tecla;
        const char* texto;
        int respuesta; // to the second box
    } teclas[] = {
        {"Return", Qt::Key_Return, "\r", vb::vbYes},
        {"Esc", Qt::Key_Escape, "\x1b", vb::vbNo},
    };
    const ulong pausas[] = {ulong(OrigenTeclas::kSinVerMs), EntradaX::kRetardoRepeticionMs};
    for (const auto& c : teclas) {
        for (const ulong pausa : pausas) {
            SCOPED_TRACE(std::string(c.nombre) + ", pressed again " + std::to_string(pausa) + " ms later");
            const QString texto = QString::fromLatin1(c.texto);
            QWidget ventana;
            ventana.show();
            ventana.activateWindow();
            QApplication::processEvents();
            DialogosQt dialogos;
            int primera = 0;
            int segunda = 0;
            bool contestada = false;
            ulong pulsada = 0;
            const auto preguntar = [&] {
                return dialogos.mensaje(QStringLiteral("¿Desea eliminar el cliente?"), vb::vbYesNo | vb::vbQuestion,
                                        QStringLiteral("Talvenor"), &ventana);
            };
            leerAlAparecer(
                [&] {
                    primera = preguntar();
                    leerAlAparecer([&] { segunda = preguntar(); },
                                   [&](QDialog& d) {
                                       d.activateWindow();
                                       QApplication::processEvents();
                                       EntradaX::teclaA(ventana.windowHandle(), QEvent::KeyRelease, c.tecla,
                                                        Qt::NoModifier, texto, false, pulsada + 40);
                                       Reloj::avanzar(qint64(pausa));
                                       EntradaX::teclaA(d.windowHandle(), QEvent::KeyPress, c.tecla, Qt::NoModifier,
                                                        texto, false, EntradaX::reloj() = pulsada + pausa);
                                       QApplication::processEvents();
                                       contestada = !d.isVisible();
                                   });
                },
                [&](QDialog& d) {
                    d.activateWindow();
                    QApplication::processEvents();
                    Reloj::avanzar(500);
                    EntradaX::teclaA(d.windowHandle(), QEvent::KeyPress, c.tecla, Qt::NoModifier, texto, false,
                                     pulsada = EntradaX::reloj() += 500);
                    QApplication::processEvents();
                });
            EXPECT_EQ(primera, c.respuesta) << "his first press answered the first box";
            EXPECT_TRUE(contestada) << "his next press was taken for a repeat";
            EXPECT_EQ(segunda, c.respuesta);
            if (QWindow* teclado = EntradaX::ventanaConTeclado())
                EntradaX::teclaA(teclado, QEvent::KeyRelease, c.tecla, Qt::NoModifier, texto, false,
                                 EntradaX::reloj() += 40);
        }
    }
}
