// The dialogs shown for real: the filter a file dialog opens on, where a box
// opens and how wide it is.
#include "DialogosQt.h"
#include "Ventanas.h"

#include "VentanaTest.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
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
