/*
 * Puts the small dialogs in a presentable state and hands each to Capturas::guardar under the name
 * its picture is kept by. Whatever a dialog reads as it is built, such as a global, a stored
 * choice or files on disk, is set before the constructor runs. The few expectations confirm that
 * the picture shows the state meant.
 */
#include "Capturas.h"
#include "CarpetaPrograma.h"
#include "FrmBackupFecha.h"
#include "FrmBusquedaRemesas.h"
#include "FrmBusquedadeTalones.h"
#include "FrmCerrarApp.h"
#include "FrmConfiguracion.h"
#include "SeleccionLectora.h"
#include "VariablesGlobales.h"
#include "frmAbout.h"
#include "fpSpread.h"
#include "frmSelLectora.h"

#include "VentanaTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

// Pictures of the small windows around the main window (./dev capturas).
class CapturaDialogos : public VentanaTest {};

TEST_F(CapturaDialogos, CuentaAtras)
{
    FrmCerrarApp w;
    w.show();
    // The ticks are called by hand rather than waited for, so that the picture shows the same time
    // on each run.
    for (int i = 0; i < 14; ++i)
        w.TmrFin_Timer();
    EXPECT_EQ(w.TxtTiempo->text(), QStringLiteral("00:17"));
    Capturas::guardar(&w, QStringLiteral("FrmCerrarApp"));
    w.cmdCancelar_Click();
}

TEST_F(CapturaDialogos, Buscadores)
{
    // An empty grid will do, because no search is run here.
    fpSpread grid;
    EstadoBusqueda estado;
    FrmBusquedaRemesas r(&grid, estado);
    r.CboCampos->setCurrentIndex(0);
    r.txtBuscar->setText(QStringLiteral("enero"));
    Capturas::guardar(&r, QStringLiteral("FrmBusquedaRemesas"));
    FrmBusquedadeTalones t(&grid, estado);
    t.CboCampos->setCurrentIndex(3);
    t.txtBuscar->setText(QStringLiteral("0049"));
    Capturas::guardar(&t, QStringLiteral("FrmBusquedadeTalones"));
    EXPECT_EQ(t.COL_ELEGIDA, 9);
}

TEST_F(CapturaDialogos, SeleccionLectora)
{
    // A model is a folder under Lectoras with a plugin and its settings. The plugin here is a
    // single byte, so listing the two models cannot depend on loading it.
    for (const char* m : {"Simulador", "Zelvarone USB"}) {
        const QString dir = Tools::strCarpetaPrograma() + QStringLiteral("/Lectoras/") + QString::fromUtf8(m);
        QDir().mkpath(dir);
        carpeta.write(QStringLiteral("programa/Lectoras/") + QString::fromUtf8(m) + QStringLiteral("/Ravolect.so"), "x");
        carpeta.write(QStringLiteral("programa/Lectoras/") + QString::fromUtf8(m) + QStringLiteral("/Config.ini"),
                      "[LectoraUSB]\r\n");
    }
    SeleccionLectora::escribirElegida(QStringLiteral("Simulador"));
    frmSelLectora w({});
    EXPECT_EQ(w.List1->count(), 2);
    Capturas::guardar(&w, QStringLiteral("frmSelLectora"));
}

TEST_F(CapturaDialogos, Configuracion)
{
    glngMinutosInactividad = 10;
    FrmConfiguracion w(nullptr);
    Capturas::guardar(&w, QStringLiteral("FrmConfiguracion"));
    EXPECT_EQ(w.txtInactividad->text(), QStringLiteral("10"));
}

TEST_F(CapturaDialogos, CopiaOptimizada)
{
    FrmBackupFecha w({}, {});
    Capturas::guardar(&w, QStringLiteral("FrmBackupFecha"));
    EXPECT_TRUE(w.isWindow());
}

TEST_F(CapturaDialogos, AcercaDe)
{
    frmAbout w;
    Capturas::guardar(&w, QStringLiteral("frmAbout"));
    EXPECT_TRUE(w.isWindow());
}
