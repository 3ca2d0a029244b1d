/*
 * Grabs test windows into PNG files when an environment variable names a folder, and loads demo
 * rows for them to show.
 */
#include "Capturas.h"

#include "DatosDemo.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace Capturas {

bool activas()
{
    // A variable set but empty counts as off, so guardar never builds a path from an empty folder
    // name.
    return !qEnvironmentVariableIsEmpty("ZVI_CAPTURAS");
}

void guardar(QWidget* ventana, const QString& nombre)
{
    if (!activas() || !ventana)
        return;
    const QString carpeta = qEnvironmentVariable("ZVI_CAPTURAS");
    QDir().mkpath(carpeta);
    // A dialog as Ventanas::modal opens it.
    if (auto* dialogo = qobject_cast<QDialog*>(ventana); dialogo && !dialogo->isVisible())
        Ventanas::ajustarAlTitulo(*dialogo);
    ventana->show();
    QApplication::processEvents();
    const QString ruta = QDir(carpeta).filePath(nombre + QStringLiteral(".png"));
    // A failed save marks the test failed but lets it go on.
    EXPECT_TRUE(ventana->grab().save(ruta)) << ruta.toStdString();
}

void cargarDatosDemo()
{
    DatosDemo::crear(QStringLiteral("Cajero2026"), 30000.0, QString());
    gstrIdOrdenante = DatosDemo::empresa();
}

} // namespace Capturas
