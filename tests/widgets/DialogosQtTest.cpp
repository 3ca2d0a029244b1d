// The file dialog shown for real: it opens on the filter the program chose.
#include "DialogosQt.h"

#include "VentanaTest.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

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
