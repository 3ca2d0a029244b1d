/*
 * Drives the main window through its own handlers and public fields on the demo data, then reads
 * back what the tree, the two grids, the labels, the toolbar and the menus show. The loaded window
 * sits in the shared member w, so a further load in the same test replaces the earlier window.
 * Handlers of other windows are registered before a load or followed by a new command set, because
 * a command without one stays disabled. Answers to message boxes are queued before the step that
 * raises them, and shown() collects the boxes until MsgBox::reset(). Some tests call the handlers
 * directly, others send real key and mouse events to a window that is shown.
 */
#include "frmZVIFixture.h"

#include "COrdenantesCtrl.h"
#include "CRemesasCtrl.h"
#include "CarpetaPrograma.h"
#include "ClassRegistry.h"
#include "MsgBox.h"
#include "PintadoVisto.h"
#include "TablaTextos.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

namespace {

// GoogleTest wants all the tests of one suite to use the same fixture class, so this empty class
// gives these tests a suite name of their own over the common fixture.
class frmZVITest : public frmZVIFixture {};

// Expected when a folder path is given but the folder is missing. The text is compared whole, so
// the carriage return that stands in place of a space is part of what is checked.
const QString kAvisoA = QStringLiteral("El directorio de volcado de imágenes no existe, por lo que no se\rpodrán "
                                       "visualizar las imágenes contenidas en la Base de Datos.");
// Expected when no image path is given at all, which is the empty gstrRutaImagenes of the cases
// further down.
const QString kAvisoB = QStringLiteral("No se ha encontrado en el fichero INI de configuración de la aplicación la "
                                       "referencia\ral directorio de volcado de imágenes (Clave 'Ruta Imagenes').");

} // namespace

TEST_F(frmZVITest, TheLoadShowsTheBagTheTreeTheCaptionAndTheStartToolbar)
{
    frmZVI& v = cargar();
    // The expected title is built from the same ids the session globals hold, so it follows the
    // demo company and cashier instead of repeating their names here.
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Talvenor - ") + COrdenantesCtrl().GetDescOrdenante(gstrIdOrdenante)
                                   + QStringLiteral(" - ") + CUsuariosCtrl().getDescUsuario(QString::number(glngIdUsuario)));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(v.blnExisteDirImg);
    EXPECT_TRUE(v.blnTrwExpand);

    // Two roots, four branches in their order, every remittance under its branch.
    TreeView* t = arbol();
    // Two roots and four branches make six nodes before counting any remittance. The assertion
    // stops the test before NodeAt(), which counts from 1, is asked for nodes that are not there.
    ASSERT_GE(t->Count(), 6);
    EXPECT_EQ(t->NodeAt(1)->text(0), gstrAltaDocumentos);
    EXPECT_EQ(t->NodeAt(2)->text(0), gstrHistorico);
    EXPECT_EQ(t->NodeAt(3)->text(0), gstrOtrasEntMenor);
    for (const QString& r : {gstrOtrasEntMenor, gstrOtrasEntMayor, gstrZelvMenor, gstrZelvMayor})
        EXPECT_EQ(rama(r)->childCount(), 1) << r.toStdString();

    // The company's bag is shown first: its two documents and their totals.
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Documentos"));
    // The window is loaded but not shown, so isVisible() would be false for every child widget.
    // isHidden() tells whether the grid itself was hidden, which is what the switch between grids
    // sets.
    EXPECT_FALSE(v.sprGrid(1)->isHidden());
    EXPECT_TRUE(v.sprGrid(0)->isHidden());
    EXPECT_EQ(v.sprGrid(1)->MaxRows(), 2);
    EXPECT_EQ(etiqueta("lblNumTalones"), QStringLiteral("2"));
    EXPECT_EQ(v.IdRemesa, gstrIdRemesaSR.toDouble());
    // Index 1 is the ALTA DOCUMENTOS root, so the bag on display and the remembered node agree
    // from the start.
    EXPECT_EQ(v.lngNodeSeleccionado, 1);
    EXPECT_TRUE(v.findChild<QCheckBox*>(QStringLiteral("chkRemPendEnviar"))->isHidden());

    // The visible toolbar, from the left.
    QStringList visibles;
    // A visible action with a name adds its name and a visible separator without one adds a bar,
    // so order and grouping are checked in a single string. The visibility of a QAction does not
    // depend on the window being shown. Names starting with Gif89 are left out because the
    // animation is checked apart.
    for (QAction* a : v.findChild<QToolBar*>(QStringLiteral("tbrBarra"))->actions())
        if (a->isVisible() && !a->objectName().startsWith(QLatin1String("Gif89")) && a->objectName() != QString())
            visibles << a->objectName();
        else if (a->isVisible() && a->isSeparator())
            visibles << QStringLiteral("|");
    EXPECT_EQ(visibles.join(QLatin1Char(' ')),
              QStringLiteral("EXPORTAR | NUEVO BORRAR EDITAR | ALTAMASIVA | AUTOREMESAR | CLIENTES ORDENANTES | "
                             "INFORMES | HISTORICOS CONSULTADOC BUSCAR AYUDA | USUARIO EMPRESA SALIR"));
    EXPECT_EQ(v.Boton(QStringLiteral("EXPORTAR"))->toolTip(), QStringLiteral("Exportar"));
    EXPECT_EQ(v.Boton(QStringLiteral("ALTAMASIVA"))->toolTip(), QStringLiteral("Alta Masiva de documentos"));
    EXPECT_EQ(v.Menu(QStringLiteral("mnuArchivo_Salir"))->text(), LoadResString(10509));
    // Without an animation file the animation is hidden.
    EXPECT_TRUE(v.findChild<QLabel*>(QStringLiteral("Gif89"))->isHidden());
}

TEST_F(frmZVITest, EachImageFolderCaseGivesAtMostOneWarning)
{
    struct Caso {
        const char* nombre;
        bool modelo;         // a reader model with its Config.ini is chosen
        bool carpetaModelo;  // its DirectorioImg exists
        int rutaIni;         // 0 empty, 1 missing folder, 2 existing folder
        QString aviso;
        bool configurada;
    };
    // The model's own folder comes first and the path in gstrRutaImagenes second. In
    // "modelo_sin_carpeta_ini" the model's folder is missing but the second path exists, so there
    // is no warning. In "modelo_sin_carpeta_ini_vacia" both fail and the second text appears. The
    // last column follows the choice of a model alone, whether or not a folder was found.
    const Caso casos[] = {
        {"sin_modelo_carpeta_ini", false, false, 2, QString(), false},
        {"sin_modelo_ini_sin_carpeta", false, false, 1, kAvisoA, false},
        {"sin_modelo_ini_vacia", false, false, 0, kAvisoB, false},
        {"modelo_con_carpeta", true, true, 0, QString(), true},
        {"modelo_sin_carpeta_ini", true, false, 2, QString(), true},
        {"modelo_sin_carpeta_ini_sin_carpeta", true, false, 1, kAvisoA, true},
        {"modelo_sin_carpeta_ini_vacia", true, false, 0, kAvisoB, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Without this, shown() would still hold the boxes of earlier cases and the count of one
        // below would not be about this load.
        MsgBox::reset();
        const QString lectoras = QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("Lectoras/Modelo"));
        // Folders made by an earlier case would survive into the next turn. Both are removed
        // first, so the existence of each depends on the current row only.
        QDir(lectoras).removeRecursively();
        const QString carpetaModelo = carpeta.file(QStringLiteral("volcado"));
        QDir(carpetaModelo).removeRecursively();
        if (c.carpetaModelo)
            QDir().mkpath(carpetaModelo);
        // The value is written in every case, empty when no model is chosen; otherwise the model
        // of an earlier case would still be read.
        ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("Lectora"), c.modelo ? QStringLiteral("Modelo") : QString());
        if (c.modelo) {
            QDir().mkpath(lectoras);
            // The file object lives only in this block. Its destructor closes it, so the contents
            // are on disk before the window loads and reads them.
            QFile f(QDir(lectoras).filePath(QStringLiteral("Config.ini")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The setting names the folder even in the cases where the folder was not created.
            // That is how a model pointing at a missing folder is produced.
            f.write("[LectoraUSB]\r\nDirectorioImg=" + QFile::encodeName(carpetaModelo) + "\r\n");
        }
        gstrRutaImagenes = c.rutaIni == 0 ? QString() : c.rutaIni == 1 ? carpeta.file(QStringLiteral("no_existe")) : rutaImagenes;
        // The warning comes up inside the load, so its answer has to be queued before cargar().
        // Nothing is queued when no box is expected.
        if (!c.aviso.isEmpty())
            MsgBox::nextAnswer(vb::vbOK);
        frmZVI& v = cargar();
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(shown().isEmpty());
            EXPECT_TRUE(v.blnExisteDirImg);
        } else {
            ASSERT_EQ(shown().size(), 1);
            EXPECT_EQ(shown()[0].text, c.aviso);
            EXPECT_EQ(shown()[0].title, QStringLiteral("Talvenor"));
            EXPECT_FALSE(v.blnExisteDirImg);
        }
        EXPECT_EQ(v.mblnLectoraConfigurada, c.configurada);
        EXPECT_EQ(gstrLectora, c.modelo ? QStringLiteral("Modelo") : QString());
        // The folder is compared only where the model supplies it. In the first such case
        // gstrRutaImagenes is empty, so the value can come from nowhere but Config.ini.
        if (c.carpetaModelo) {
            EXPECT_EQ(v.mstrDirImagenes, carpetaModelo);
        }
        w.reset();
    }
}

TEST_F(frmZVITest, EachCommandSetEnablesItsButtonsAndMenus)
{
    using C = frmZVI::Conjunto;
    // Enabled buttons per set, with every window present.
    struct Caso {
        const char* nombre;
        C conjunto;
        bool enviada;
        QStringList habilitados;
    };
    // The commands enabled in all six cases below. Each row adds only what is particular to its
    // set, so a command that should depend on the set does not belong here.
    const QStringList siempre{QStringLiteral("ALTAMASIVA"), QStringLiteral("AUTOREMESAR"), QStringLiteral("CONSULTADOC"),
                              QStringLiteral("CLIENTES"), QStringLiteral("ORDENANTES"), QStringLiteral("AYUDA"),
                              QStringLiteral("SALIR")};
    // The two Remesa rows differ only in the sent flag, and HISTORICOS is the only button it adds.
    // A new command set needs its own row here.
    const Caso casos[] = {
        {"inicio", C::Inicio, false, siempre + QStringList{"NUEVO", "HISTORICOS"}},
        {"lista_vacia", C::ListaVacia, false, siempre + QStringList{"NUEVO"}},
        {"remesa_pendiente", C::Remesa, false, siempre + QStringList{"EXPORTAR", "NUEVO", "BORRAR", "EDITAR", "INFORMES", "BUSCAR"}},
        {"remesa_enviada", C::Remesa, true,
         siempre + QStringList{"EXPORTAR", "NUEVO", "BORRAR", "EDITAR", "INFORMES", "BUSCAR", "HISTORICOS"}},
        {"nuevos_documentos", C::NuevosDocumentos, false, siempre + QStringList{"EXPORTAR", "INFORMES", "BUSCAR"}},
        {"documento", C::Documento, false, siempre + QStringList{"EXPORTAR", "NUEVO", "BORRAR", "EDITAR", "INFORMES", "BUSCAR"}},
    };
    // The keys compared in both directions: a key listed here but missing from a case must be
    // disabled, so a set that enables too much fails as well. IMPORTAR, USUARIO and EMPRESA do not
    // vary between the sets and are checked separately.
    const QStringList conFlag{"EXPORTAR", "NUEVO",    "BORRAR",      "EDITAR", "ALTAMASIVA", "AUTOREMESAR", "CLIENTES",
                              "ORDENANTES", "INFORMES", "HISTORICOS", "CONSULTADOC", "BUSCAR", "AYUDA", "SALIR"};
    todosLosComandos();
    frmZVI& v = cargar();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The sets are applied one after another to the same window, so each must also switch off
        // what the one before left on. For example, NUEVO is enabled by "remesa_enviada" and has
        // to be disabled again by "nuevos_documentos".
        v.AplicarConjunto(c.conjunto, c.enviada);
        for (const QString& k : conFlag)
            EXPECT_EQ(v.Boton(k)->isEnabled(), c.habilitados.contains(k)) << k.toStdString();
        EXPECT_FALSE(v.Boton(QStringLiteral("IMPORTAR"))->isVisible());
        // The menus follow the same flags.
        EXPECT_EQ(v.Menu(QStringLiteral("mnuEdicion_Alta"))->isEnabled(), c.habilitados.contains(QStringLiteral("NUEVO")));
        EXPECT_EQ(v.Menu(QStringLiteral("mnuHerram_Historicos"))->isEnabled(),
                  c.habilitados.contains(QStringLiteral("HISTORICOS")));
        // The same flags are worked out again without a window, and the menu entries are compared
        // with them field by field.
        const frmZVI::Flags f = frmZVI::FlagsDe(c.conjunto, c.enviada);
        EXPECT_EQ(v.Menu(QStringLiteral("mnuArchivo_Generar_Fich_Envio"))->isEnabled(), f.blnExportar);
        EXPECT_EQ(v.Menu(QStringLiteral("mnuEdicion_Buscar"))->isEnabled(), f.blnBuscar);
        EXPECT_EQ(v.Menu(QStringLiteral("mnuHerram_Informes"))->isEnabled(), f.blnInformes);
        EXPECT_TRUE(v.Menu(QStringLiteral("mnuAltaMasiva"))->isEnabled());
        EXPECT_TRUE(v.Boton(QStringLiteral("USUARIO"))->isEnabled());
        EXPECT_TRUE(v.Boton(QStringLiteral("EMPRESA"))->isEnabled());
    }

    // A window that is not there keeps its command disabled in every set.
    w.reset();
    // The window goes first and the registered commands after it, so the next load starts with no
    // handlers at all.
    frmZVI::reiniciarComandos();
    frmZVI& sin = cargar();
    // This set enables EXPORTAR, NUEVO and BUSCAR when their windows are present, as the table
    // above shows. Their being disabled here can therefore only come from the missing handlers.
    // AYUDA and SALIR need no handler.
    sin.AplicarConjunto(C::Documento);
    for (const char* k : {"EXPORTAR", "NUEVO", "ALTAMASIVA", "CLIENTES", "BUSCAR", "USUARIO"})
        EXPECT_FALSE(sin.Boton(QString::fromLatin1(k))->isEnabled()) << k;
    EXPECT_FALSE(sin.Menu(QStringLiteral("mnuHerram_Config"))->isEnabled());
    EXPECT_TRUE(sin.Boton(QStringLiteral("AYUDA"))->isEnabled());
    EXPECT_TRUE(sin.Boton(QStringLiteral("SALIR"))->isEnabled());
    // The keys without an action do nothing.
    for (const char* k : {"EDITAR_M", "CAMBIO_MONEDA", "EUROCALCULADORA", "NADA"})
        sin.tbrBarra_ButtonClick(QString::fromLatin1(k));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(frmZVITest, SelectingANodeSwitchesGridTotalsAndCommands)
{
    todosLosComandos();
    frmZVI& v = cargar();

    // A branch: its remittances, the first one's totals.
    pulsar(rama(gstrZelvMenor));
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Remesas"));
    EXPECT_EQ(etiqueta("lblRemSel"), QStringLiteral("Remesas"));
    EXPECT_FALSE(v.sprGrid(0)->isHidden());
    EXPECT_TRUE(v.sprGrid(1)->isHidden());
    ASSERT_EQ(v.sprGrid(0)->MaxRows(), 1);
    // Column 4 of the remittance grid holds the remittance id. Comparing it with IdRemesa shows
    // that the totals belong to the first row of the list.
    const double idZvt = v.sprGrid(0)->GetText(4, 1).toDouble();
    EXPECT_EQ(v.IdRemesa, idZvt);
    EXPECT_NE(etiqueta("lblNumTalones"), QStringLiteral("0"));
    EXPECT_FALSE(v.findChild<QCheckBox*>(QStringLiteral("chkRemPendEnviar"))->isHidden());
    EXPECT_TRUE(v.Boton(QStringLiteral("BORRAR"))->isEnabled());
    EXPECT_FALSE(v.Boton(QStringLiteral("HISTORICOS"))->isEnabled()); // never sent

    // The sent branch's remittance enables the history.
    pulsar(rama(gstrOtrasEntMenor));
    EXPECT_TRUE(v.Boton(QStringLiteral("HISTORICOS"))->isEnabled());

    // A remittance: its documents and the same totals.
    const QString numZvt = etiqueta("lblNumTalones");
    pulsar(rama(gstrZelvMenor)->child(0));
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Documentos"));
    EXPECT_TRUE(v.sprGrid(0)->isHidden());
    EXPECT_FALSE(v.sprGrid(1)->isHidden());
    EXPECT_EQ(v.IdRemesa, idZvt);
    EXPECT_EQ(v.sprGrid(1)->MaxRows(), numZvt.toInt());
    EXPECT_EQ(etiqueta("lblNumTalones"), numZvt);
    EXPECT_EQ(etiqueta("lblRemSel"), rama(gstrZelvMenor)->child(0)->text(0));
    EXPECT_TRUE(v.findChild<QCheckBox*>(QStringLiteral("chkRemPendEnviar"))->isHidden());
    EXPECT_FALSE(v.Boton(QStringLiteral("HISTORICOS"))->isEnabled());

    // A branch without remittances: empty list, totals at zero in the run's form.
    CRemesasCtrl().DeleteRemesa(idZvt);
    // 116 is the key code of F5. The remittance was deleted through its controller, and the tree
    // is rebuilt from the database before the branch is clicked.
    v.tvwDatos_KeyDown(116);
    // The branch is looked up again by its label. The rebuild replaces the tree's items, so a
    // pointer taken before F5 must not be used after it.
    pulsar(rama(gstrZelvMenor));
    EXPECT_EQ(v.sprGrid(0)->MaxRows(), 0);
    EXPECT_EQ(v.IdRemesa, 0);
    EXPECT_EQ(etiqueta("lblNumTalones"), QStringLiteral("0"));
    // With no remittance selected the amounts are still written as formatted numbers, with a
    // decimal comma and two places, and are not left blank.
    EXPECT_EQ(etiqueta("lblImporteTotal"), QStringLiteral("0,00"));
    EXPECT_EQ(etiqueta("lblimporteTotalActivadas"), QStringLiteral("0,00"));
    EXPECT_FALSE(v.Boton(QStringLiteral("EXPORTAR"))->isEnabled());
    EXPECT_TRUE(v.Boton(QStringLiteral("NUEVO"))->isEnabled());

    // HISTORICO is never shown itself: its first branch is opened, and the
    // click goes one step down from it, to its first remittance.
    pulsar(arbol()->NodeAt(2));
    EXPECT_TRUE(arbol()->NodeAt(2)->isExpanded());
    EXPECT_TRUE(rama(gstrOtrasEntMenor)->isExpanded());
    EXPECT_TRUE(v.blnOtrasEntMenorExpand);
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrOtrasEntMenor)->child(0));
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Documentos"));
    // Down from ALTA DOCUMENTOS lands on the first branch, showing it.
    pulsar(arbol()->NodeAt(1));
    // 40 and 38 are the key codes of Down and Up. The handler is given the key first, and the
    // click on HISTORICO that follows is then sent on in that direction: to node 3 after Down, to
    // node 1 after Up. With no arrow key before it, the click above went down to a remittance.
    v.tvwDatos_KeyDown(40);
    pulsar(arbol()->NodeAt(2));
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrOtrasEntMenor));
    EXPECT_EQ(v.lngNodeSeleccionado, 3);
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Remesas"));
    // Up from the first branch lands on ALTA DOCUMENTOS, showing the bag.
    v.tvwDatos_KeyDown(38);
    pulsar(arbol()->NodeAt(2));
    EXPECT_EQ(arbol()->SelectedItem(), arbol()->NodeAt(1));
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Documentos"));
    EXPECT_EQ(v.IdRemesa, gstrIdRemesaSR.toDouble());
}

TEST_F(frmZVITest, ARemittanceDescribedAsABranchLabelStaysARemittance)
{
    frmZVI& v = cargar();
    // The id comes from the node's key, not from its text, because the text is what the test is
    // about to change.
    const double id = rama(gstrZelvMayor)->child(0)->text(0).isEmpty()
                          ? 0
                          : CRemesasCtrl::IdRemesaDeNodo(arbol()->Key(rama(gstrZelvMayor)->child(0)));
    ASSERT_TRUE(CRemesasCtrl().SaveDescRemesa(gstrZelvMenor, id));
    v.tvwDatos_KeyDown(116);
    QTreeWidgetItem* n = rama(gstrZelvMayor)->child(0);
    ASSERT_EQ(n->text(0), gstrZelvMenor);
    // Level 1 is a remittance. The level must not be taken from the text, which is now the same as
    // that of a branch.
    EXPECT_EQ(v.intGet_Nivel_Nodo(n), 1);
    pulsar(n);
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Documentos"));
    EXPECT_EQ(v.IdRemesa, id);
    // The branch memory and the refresh look at the real branch only.
    rama(gstrZelvMenor)->setExpanded(false);
    // The real branch is closed and the remittance with the same text is opened. A search by text
    // could find the wrong node and remember the branch as expanded; CompExpand() has to report it
    // closed.
    n->setExpanded(true);
    v.CompExpand();
    EXPECT_FALSE(v.blnZelvMenorExpand);
    v.Form_Activate();
    EXPECT_FALSE(v.sprGrid(1)->isHidden());
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Documentos"));
}

TEST_F(frmZVITest, F5AndThePendingFilter)
{
    frmZVI& v = cargar();
    QCheckBox* chk = v.findChild<QCheckBox*>(QStringLiteral("chkRemPendEnviar"));
    pulsar(rama(gstrOtrasEntMenor));
    ASSERT_EQ(v.sprGrid(0)->MaxRows(), 1); // the sent one
    // setChecked() does not emit clicked(), so the click handler is called by hand after the box
    // is set.
    chk->setChecked(true);
    v.chkRemPendEnviar_Click();
    EXPECT_EQ(v.sprGrid(0)->MaxRows(), 0);
    EXPECT_EQ(rama(gstrOtrasEntMenor)->childCount(), 0);
    // The filter drops the remittance already sent. The one in this other branch was never sent,
    // so it stays in the tree.
    EXPECT_EQ(rama(gstrZelvMenor)->childCount(), 1);
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrOtrasEntMenor));

    // F5 rebuilds the whole tree, every remittance again, and keeps the
    // selected node and its expansion.
    v.tvwDatos_KeyDown(116);
    EXPECT_EQ(rama(gstrOtrasEntMenor)->childCount(), 1);
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrOtrasEntMenor));
    // The selected branch was closed when F5 was pressed, so the remembered expansion is false.
    // Further down the same key is pressed with the branch open and the flag becomes true.
    EXPECT_FALSE(v.blnTrwExpand);
    // Expanding the branch filters it anew.
    rama(gstrOtrasEntMenor)->setExpanded(true);
    // Pending events are delivered before the children are counted, so the reading that follows
    // the expansion has been done.
    entregarPendientes();
    EXPECT_EQ(rama(gstrOtrasEntMenor)->childCount(), 0);
    v.tvwDatos_KeyDown(116);
    EXPECT_TRUE(v.blnTrwExpand);
    EXPECT_TRUE(rama(gstrOtrasEntMenor)->isExpanded());

    // The branch memory survives a rebuild by others.
    rama(gstrZelvMayor)->setExpanded(true);
    // The order matters: CompExpand() notes which branches are open, the reload builds the tree
    // anew, and ActivarExpand() opens the noted ones. Noted after the reload, the state would
    // already be lost.
    v.CompExpand();
    CRemesasCtrl().LoadArbolRemesas(arbol());
    v.ActivarExpand();
    EXPECT_TRUE(rama(gstrZelvMayor)->isExpanded());
    EXPECT_FALSE(rama(gstrZelvMenor)->isExpanded());
}

namespace {

/// F5 on the tree, pressed as the clerk presses it, after he opened a
/// branch with the keys and clicked one of its remittances.
class frmZVIF5Test : public frmZVIFixture {
protected:
    static void remesaZvt(qint64 id, const char* descripcion)
    {
        // The row goes straight into the table, as if another workstation had written it, so the
        // window learns of it only when it reads the database again.
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                          "VALUES (?, ?, ?, '2026-12-14', 'ZVT')"),
                           {id, gstrIdOrdenante, QString::fromUtf8(descripcion)});
    }
    // A remittance's key is its branch label between backslashes followed by the id. The branch
    // key that rama() builds is the same text without the id.
    static QString claveRemesa(qint64 id)
    {
        return QLatin1Char('\\') + gstrZelvMenor + QLatin1Char('\\') + QString::number(id);
    }
    // Sends a real mouse click through the tree's viewport, while pulsar() sets the selection and
    // calls the handler itself. The assertion on null leaves only this function; the calling test
    // goes on with its next step.
    void clic(QTreeWidgetItem* n)
    {
        ASSERT_NE(n, nullptr);
        // visualItemRect() gives viewport coordinates, so an item scrolled out of sight would have
        // its centre outside the area and the click would miss it.
        arbol()->scrollToItem(n);
        QTest::mouseClick(arbol()->viewport(), Qt::LeftButton, {}, arbol()->visualItemRect(n).center());
        entregarPendientes();
    }
    void f5()
    {
        QTest::keyClick(arbol(), Qt::Key_F5);
        entregarPendientes();
    }
    /// Two more remittances up to the threshold, the second with a document;
    /// the window shown with the second one clicked in its open branch.
    frmZVI& enLaSegunda()
    {
        remesaZvt(9001, "Remesa automática 1 - 14/12/2026");
        remesaZvt(9002, "Remesa automática 2 - 14/12/2026");
        // Remittance 9002 gets exactly one document and 9001 none, so a document grid with one row
        // can be told apart from the neighbour's empty one.
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, CodDoc, CCDoc, IndCobroTimbre, "
                                          "Importe, NumDoc, ChkDoc, Estado) VALUES (9901, 9002, '4200', '1', 'N', "
                                          "1234, '0009901', '2', 1)"));
        // The rows are inserted before the load, so the first reading of the tree already includes
        // both.
        frmZVI& v = cargar();
        v.resize(1100, 800);
        // The tree needs a visible, laid-out window: the clicks and item rectangles that follow
        // depend on real positions.
        v.show();
        entregarPendientes();
        // The branch opened with the keys is refilled as it opens.
        clic(rama(gstrZelvMenor));
        // In a Qt tree the Right key expands the current item, which is why the branch is clicked
        // first.
        QTest::keyClick(arbol(), Qt::Key_Right);
        entregarPendientes();
        EXPECT_TRUE(rama(gstrZelvMenor)->isExpanded());
        // The node is looked up by key only now. Opening the branch fills it again, and an item
        // taken earlier might no longer exist.
        clic(arbol()->Node(claveRemesa(9002)));
        EXPECT_EQ(arbol()->SelectedKey(), claveRemesa(9002));
        EXPECT_EQ(v.IdRemesa, 9002);
        return v;
    }
};

} // namespace

TEST_F(frmZVIF5Test, TheSameRemittanceIsSelectedAgainAndTheGridStaysWithIt)
{
    struct Caso {
        const char* nombre;
        /// What another workstation does between the click and F5.
        std::function<void()> otroPuesto;
    };
    // In the second case a remittance with a lower number appears ahead of the others, so 9002
    // moves one place down in the tree. A window that went by the old index would select 9001
    // instead, while one that goes by the key still finds 9002.
    const Caso casos[] = {
        {"la rama rellenada al desplegarla", [] {}},
        {"otra remesa listada delante", [] { remesaZvt(9000, "Remesa automática 0 - 14/12/2026"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        frmZVI& v = enLaSegunda();
        TreeView* t = arbol();
        const QString clave = claveRemesa(9002);
        // The text is copied before F5, because the item it comes from does not survive the
        // rebuild.
        const QString nombre = t->Node(clave)->text(0);

        c.otroPuesto();
        f5();

        // The same remittance, in its open branch; no other branch opened.
        EXPECT_EQ(t->SelectedKey(), clave);
        ASSERT_NE(t->SelectedItem(), nullptr);
        // Exactly one item may be highlighted, so a selection left over from before the rebuild
        // would show up here.
        EXPECT_EQ(t->selectedItems(), QList<QTreeWidgetItem*>{t->SelectedItem()});
        EXPECT_TRUE(rama(gstrZelvMenor)->isExpanded());
        for (const QString& r : {gstrOtrasEntMenor, gstrOtrasEntMayor, gstrZelvMayor})
            EXPECT_FALSE(rama(r)->isExpanded()) << r.toStdString();
        // The grid and its heading are those of the node highlighted, and the
        // window remembers that node.
        EXPECT_EQ(v.IdRemesa, 9002);
        EXPECT_EQ(etiqueta("lblRemSel"), nombre);
        EXPECT_EQ(etiqueta("stbCobros_Panel2"), nombre);
        EXPECT_FALSE(v.sprGrid(1)->isHidden());
        EXPECT_EQ(v.sprGrid(1)->MaxRows(), 1);
        // The remembered index must point at the node in the rebuilt tree, since a later
        // activation or refresh starts from that number.
        EXPECT_EQ(t->NodeAt(v.lngNodeSeleccionado), t->SelectedItem());
        // The next F5 finds it again too.
        f5();
        EXPECT_EQ(t->SelectedKey(), clave);
        EXPECT_EQ(t->NodeAt(v.lngNodeSeleccionado), t->SelectedItem());

        // The window is destroyed before its rows are deleted. The rows must go because the next
        // turn inserts 9001, 9002 and 9901 again under the same ids. The range also covers 9000,
        // which only the second case adds.
        w.reset();
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdTalon = 9901"));
        gdbDatos->ejecutar(QStringLiteral("DELETE FROM Remesas WHERE IdRemesa BETWEEN 9000 AND 9002"));
    }
}

TEST_F(frmZVIF5Test, ARemittanceDeletedElsewhereLeavesItsBranchSelectedAndShown)
{
    frmZVI& v = enLaSegunda();
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdTalon = 9901"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Remesas WHERE IdRemesa = 9002"));
    f5();
    QTreeWidgetItem* zvt = rama(gstrZelvMenor);
    EXPECT_EQ(arbol()->SelectedItem(), zvt);
    EXPECT_EQ(arbol()->NodeAt(v.lngNodeSeleccionado), zvt);
    EXPECT_EQ(arbol()->Node(claveRemesa(9002)), nullptr);
    EXPECT_EQ(etiqueta("lblMemo"), QStringLiteral("Remesas"));
    EXPECT_FALSE(v.sprGrid(0)->isHidden());
    // Three remittances were in the branch, the demo one, 9001 and 9002. With 9002 deleted, two
    // remain.
    ASSERT_EQ(v.sprGrid(0)->MaxRows(), 2);
    for (int f = 1; f <= 2; ++f)
        EXPECT_NE(v.sprGrid(0)->GetText(4, f).toDouble(), 9002);
    EXPECT_EQ(etiqueta("stbCobros_Panel2"), zvt->text(0));
}

TEST_F(frmZVITest, TheExitQuestionAnsweredNoKeepsEverythingAndYesCompactsOnce)
{
    frmZVI& v = cargar();
    v.show();
    const QString mcr = gstrRutaBD;
    const auto inodo = [&] { return QFileInfo(mcr).exists() ? QFileInfo(mcr).lastModified() : QDateTime(); };

    // Esc anywhere, even in a grid: the question, once.
    MsgBox::nextAnswer(vb::vbNo);
    // The key is sent to the grid and not to the window, so this also shows that the grid does not
    // keep Esc for itself.
    QTest::keyClick(v.sprGrid(1), Qt::Key_Escape);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, QStringLiteral("¿Desea salir de la Aplicación?"));
    EXPECT_EQ(shown()[0].title, QStringLiteral("Talvenor"));
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(gobjConexion.creada());
    EXPECT_FALSE(SalidaPrograma::pedida());

    // The exit command, No: nothing happens.
    MsgBox::nextAnswer(vb::vbNo);
    v.tbrBarra_ButtonClick(QStringLiteral("SALIR"));
    EXPECT_EQ(shown().size(), 2);
    EXPECT_TRUE(v.isVisible());

    // Yes: closed, compacted into its ".mcr" name, the run ends; the unload
    // that follows asks nothing more.
    const QByteArray antes = [&] {
        // The contents are read before the answer is queued, while the window is still open, so
        // they can be compared with what the file holds after the exit.
        QFile f(mcr);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    MsgBox::nextAnswer(vb::vbYes);
    v.Menu(QStringLiteral("mnuArchivo_Salir"))->trigger();
    EXPECT_EQ(shown().size(), 3);
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(gdbDatos);
    // The run is asked to end with code 0. An empty optional, as checked after the first No, means
    // that no exit was requested.
    EXPECT_EQ(SalidaPrograma::pedida(), std::optional<int>(0));
    QFile despues(mcr);
    ASSERT_TRUE(despues.open(QIODevice::ReadOnly));
    // The file is still there under the same name but its bytes have changed, which shows that the
    // compacted database took its place.
    EXPECT_NE(despues.readAll(), antes);
    (void)inodo;
    // Put the database back for the fixture's tear-down.
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
}

TEST_F(frmZVITest, TheCloseBoxAsksAndAnUnloadByCodeDoesNot)
{
    frmZVI& v = cargar();
    v.show();
    MsgBox::nextAnswer(vb::vbYes);
    v.close();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_FALSE(gdbDatos);
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    // The exit request made by the first window is forgotten, so the check at the end speaks only
    // for the second one.
    SalidaPrograma::olvidar();

    // A change of user or company unloads the window: no question, the
    // database stays open and the run goes on.
    frmZVI& otra = cargar();
    otra.show();
    otra.Descargar();
    // The count covers the whole test: one box came from closing the first window, and it is still
    // one after unloading the second.
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(gdbDatos);
    EXPECT_FALSE(SalidaPrograma::pedida());
}

TEST_F(frmZVITest, HelpLogoAndTheCommandsOfOtherWindows)
{
    // Shared by the AUTOREMESAR and CLIENTES handlers, so an unwanted call of either one would
    // change the number.
    int veces = 0;
    frmZVI::fijarComando(QStringLiteral("AUTOREMESAR"), [&](frmZVI&) { ++veces; });
    frmZVI& v = cargar();
    // No help file: its message.
    MsgBox::nextAnswer(vb::vbOK);
    v.tbrBarra_ButtonClick(QStringLiteral("AYUDA"));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, QStringLiteral("No se pudo encontrar el fichero de ayuda."));
    // A help file is opened.
    QString abierto;
    // The opener is replaced by one that only notes the path, so no help viewer starts during the
    // tests. An empty file is enough, because only its name is passed on.
    frmZVI::fijarAbridorAyuda([&](const QString& r) { abierto = r; return true; });
    QFile chm(QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("Ingresos.chm")));
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    v.Menu(QStringLiteral("mnuAyuda_Ayuda"))->trigger();
    EXPECT_EQ(abierto, chm.fileName());

    // The logo opens only an http or https address.
    QStringList urls;
    // Addresses that reach the opener are collected here instead of being opened. Three are tried
    // with a click each, and only the https one may arrive.
    Globals::fijarAbridorURL([&](const QUrl& u) { urls << u.toString(); return true; });
    for (const char* u : {"file:///etc/passwd", "javascript:alert(1)", "https://www.example.com/"}) {
        gstrURL = QString::fromLatin1(u);
        QTest::mouseClick(v.findChild<QLabel*>(QStringLiteral("imgLogo")), Qt::LeftButton);
    }
    EXPECT_EQ(urls, QStringList{QStringLiteral("https://www.example.com/")});

    // A command of another window: the tree's branches are kept around it
    // and the list it changes is reloaded after it.
    frmZVI::fijarComando(QStringLiteral("CLIENTES"), [&](frmZVI&) { ++veces; });
    // CLIENTES was registered after the window was loaded. Applying a set again works out which
    // commands are available now that it has a handler.
    v.AplicarConjunto(frmZVI::Conjunto::Documento);
    v.tbrBarra_ButtonClick(QStringLiteral("CLIENTES"));
    EXPECT_EQ(veces, 1);
    // The automatic remittance with an empty bag says so and opens nothing.
    gstrIdRemesaSR = QStringLiteral("999999");
    MsgBox::nextAnswer(vb::vbOK);
    v.Menu(QStringLiteral("mnuHerram_AutoRemesar"))->trigger();
    // Still 1, the single call made by CLIENTES. The AUTOREMESAR handler is registered, yet the
    // empty bag ends the command before reaching it.
    EXPECT_EQ(veces, 1);
    EXPECT_EQ(shown().last().text, QStringLiteral("No existe ningún documento pendiente de remesar."));
}

TEST_F(frmZVITest, TheLayoutKeepsTreeLeftGridRightAndTotalsAtTheFoot)
{
    frmZVI& v = cargar();
    v.resize(1024, 700);
    v.show();
    // Layouts take effect when events are processed; positions read before this would be those of
    // the earlier size.
    QApplication::processEvents();
    auto* split = v.findChild<QSplitter*>(QStringLiteral("fraResize"));
    QWidget* panel = v.findChild<QWidget*>(QStringLiteral("picVarios"));
    QWidget* arbolW = arbol();
    QWidget* banda = v.findChild<QWidget*>(QStringLiteral("Shape1"));
    QWidget* totales = v.findChild<QWidget*>(QStringLiteral("fraTotales"));
    ASSERT_TRUE(split && panel && banda && totales);
    // The two widgets have different parents, so both corners are translated to window coordinates
    // before they are compared.
    EXPECT_LT(arbolW->mapTo(&v, QPoint(0, 0)).x(), panel->mapTo(&v, QPoint(0, 0)).x());
    // The band sits at the pane's foot, the totals inside it.
    EXPECT_EQ(banda->geometry().bottom(), panel->height() - 1);
    EXPECT_TRUE(banda->rect().contains(totales->geometry()));
    // The image frame is centred in the pane and never wider than its design.
    QWidget* p1 = v.findChild<QWidget*>(QStringLiteral("Picture1"));
    const int centro = p1->mapTo(panel, QPoint(p1->width() / 2, 0)).x();
    EXPECT_NEAR(centro, panel->width() / 2, 2);
    EXPECT_LE(p1->width(), 625);
    // The pending box ends at the grid's right edge.
    pulsar(rama(gstrZelvMenor));
    QApplication::processEvents();
    QWidget* chk = v.findChild<QCheckBox*>(QStringLiteral("chkRemPendEnviar"));
    const int bordeGrid = v.sprGrid(0)->mapTo(panel, QPoint(v.sprGrid(0)->width(), 0)).x();
    EXPECT_NEAR(chk->mapTo(panel, QPoint(chk->width(), 0)).x(), bordeGrid, 2);
    // A splitter move leaves the pane at least its minimum.
    split->setSizes({5000, 10});
    QApplication::processEvents();
    EXPECT_GE(panel->width(), panel->minimumSizeHint().width());
    EXPECT_GE(panel->width(), 67);
}

TEST_F(frmZVITest, TheWindowOpensAtAShareOfItsScreenThatShowsTheGrids)
{
    struct Caso {
        const char* nombre;
        QRect disponible;
        int filasMinimas; ///< document rows the grid shows at that size
    } casos[] = {{"1440x900", QRect(0, 0, 1440, 860), 8},
                 {"1920x1080", QRect(0, 0, 1920, 1040), 12},
                 {"1366x768 beside a side panel", QRect(70, 0, 1296, 768), 5},
                 {"a small screen", QRect(0, 0, 800, 600), 0}};
    frmZVI& v = cargar();
    // Checked before the window is shown or resized, so this is the size it gave itself.
    EXPECT_EQ(v.size(), frmZVI::tamanoInicial(v.screen()->availableGeometry())) << "opens at its screen's share";
    v.show();
    pulsar(rama(gstrAltaDocumentos));
    fpSpread* documentos = v.sprGrid(1);
    ASSERT_GT(documentos->MaxRows(), 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The size is computed from a given rectangle, so these screens can be tried on any
        // machine. The window is then resized to it by hand.
        const QSize t = frmZVI::tamanoInicial(c.disponible);
        EXPECT_LE(t.width(), c.disponible.width());
        EXPECT_LE(t.height(), c.disponible.height());
        v.resize(t);
        QApplication::processEvents();
        // Whole-number division gives the rows that fit completely: 205 pixels with rows of 20
        // count as 10. The small screen asks for 0, so there only the fit within the screen is
        // checked.
        EXPECT_GE(documentos->viewport()->height() / documentos->rowHeight(0), c.filasMinimas)
            << "at " << t.width() << "x" << t.height();
    }
}

// Pictures of the main window in each kind of node (./dev capturas).
TEST_F(frmZVITest, TheTreeShowsItsBranchLabelsWhole)
{
    todosLosComandos();
    frmZVI& v = cargar();
    v.show();
    // Items under a collapsed parent have no rectangle, and the validity check below would fail
    // for them.
    rama(gstrZelvMenor)->parent()->setExpanded(true);
    QApplication::processEvents();
    QStringList etiquetas;
    int ancho = 0;
    for (const QString& r : {gstrZelvMenor, gstrZelvMayor, gstrOtrasEntMenor, gstrOtrasEntMayor}) {
        QTreeWidgetItem* n = rama(r);
        ASSERT_NE(n, nullptr);
        etiquetas << n->text(0);
        const QRect celda = arbol()->visualItemRect(n);
        EXPECT_TRUE(celda.isValid()) << n->text(0).toStdString();
        // The width a label needs is its left edge, the icon, 16 pixels of margin and the text.
        // With a left edge of 40, an icon of 16 and a text of 120, that is 192. The largest of the
        // four is kept and compared with the viewport.
        ancho = std::max(ancho, celda.left() + arbol()->iconSize().width() + 16
                                    + arbol()->fontMetrics().horizontalAdvance(n->text(0)));
    }
    EXPECT_LE(ancho, arbol()->viewport()->width()) << ancho << " " << etiquetas.join(QLatin1Char('|')).toStdString();
}

TEST_F(frmZVITest, TheTreeShowsTheRemittanceNamesWholeAtItsFirstSizeAndScrollsToLongerOnesLater)
{
    // The names the automatic distribution gives its remittances.
    const auto anadir = [](qint64 id, const QString& tipo, const QString& nombre) {
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                          "VALUES (?, ?, ?, '2026-12-14', ?)"),
                           {id, gstrIdOrdenante, nombre, tipo});
    };
    anadir(9001, QStringLiteral("ZVT"), QStringLiteral("Remesa automática 2 - 14/12/2026 - 14/12/2026"));
    anadir(9002, QStringLiteral("OEN"), QStringLiteral("Remesa automática 12 - 14/12/2026 - 28/12/2026"));
    todosLosComandos();
    // What a node's label needs: its place, its picture and its text.
    const auto necesita = [this](QTreeWidgetItem* n) {
        return arbol()->visualItemRect(n).left() + arbol()->iconSize().width() + 16
               + arbol()->fontMetrics().horizontalAdvance(n->text(0));
    };
    const auto remesas = [this] {
        QList<QTreeWidgetItem*> r;
        // NodeAt() runs over the whole tree from 1 to Count(), roots and branches included, so the
        // node type read from the key picks out the remittances.
        for (int i = 1; i <= arbol()->Count(); ++i)
            if (CRemesasCtrl::TipoDeNodo(arbol()->Key(arbol()->NodeAt(i))) == CRemesasCtrl::TipoNodo::Remesa)
                r << arbol()->NodeAt(i);
        return r;
    };
    const auto desplegar = [this] {
        for (int i = 1; i <= arbol()->Count(); ++i)
            arbol()->NodeAt(i)->setExpanded(true);
        QApplication::processEvents();
    };
    const struct {
        const char* nombre;
        QRect disponible;
    } casos[] = {{"1440x900", QRect(0, 0, 1440, 860)}, {"1920x1080", QRect(0, 0, 1920, 1040)}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // cargar() is not used here because the window must have the size of the case before
        // Form_Load() runs; the first width of the tree is settled for that size.
        w = std::make_unique<frmZVI>();
        w->resize(frmZVI::tamanoInicial(c.disponible));
        w->Form_Load();
        w->show();
        desplegar();
        // The demo company has one remittance in each of the four branches, and two more were
        // added above.
        ASSERT_GE(remesas().size(), 6);
        for (QTreeWidgetItem* n : remesas())
            EXPECT_LE(necesita(n), arbol()->viewport()->width()) << n->text(0).toStdString();
        // A scroll bar whose maximum is 0 has nowhere to go, so nothing lies beyond the right edge
        // of the tree.
        EXPECT_EQ(arbol()->horizontalScrollBar()->maximum(), 0);
    }

    // A longer name added during the run: whole, the tree scrolls sideways to it.
    anadir(9003, QStringLiteral("ZVN"),
           QStringLiteral("Remesa automática 123 - 14/12/2026 - 28/12/2026 - Construcciones Ríos, S.A."));
    // w is still the window of the last case, the larger screen. F5 reads the new row into a tree
    // whose width was settled before that row existed.
    w->tvwDatos_KeyDown(116);
    desplegar();
    int mayor = 0;
    for (QTreeWidgetItem* n : remesas()) {
        const QRect celda = arbol()->visualItemRect(n);
        // The width the item asks for must fit in its cell; otherwise the text would be cut with
        // dots and scrolling would not bring it back.
        EXPECT_LE(arbol()->sizeHintForIndex(arbol()->indexFromItem(n)).width(), celda.width())
            << "never cut short: " << n->text(0).toStdString();
        mayor = std::max(mayor, celda.right());
    }
    EXPECT_GT(mayor, arbol()->viewport()->width()) << "the longest name reaches past the pane";
    EXPECT_GT(arbol()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(frmZVITest, NumberedRemittanceNamesFollowTheirNumbersInTheTreeAndTheGrid)
{
    // The names the automatic distribution gives, added out of order.
    qint64 id = 9100;
    // Compared as text, "11", "12" and "13" would come before "5". The numbers are also inserted
    // out of order, so neither text order nor id order gives the expected list.
    for (const char* n : {"11", "5", "13", "8", "12", "6"})
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                          "VALUES (?, ?, ?, '2026-12-14', 'ZVT')"),
                           {id++, gstrIdOrdenante, QStringLiteral("Remesa automática ") + QLatin1String(n)});
    const QStringList esperados{QStringLiteral("5"),  QStringLiteral("6"),  QStringLiteral("8"),
                                QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")};
    const QString prefijo = QStringLiteral("Remesa automática ");
    // Keeps the names that start with the prefix and returns what follows it: "Remesa automática
    // 11" gives "11". Remittances with other descriptions drop out, so the demo's own one does not
    // disturb the comparison.
    const auto numeros = [&prefijo](const QStringList& nombres) {
        QStringList r;
        for (const QString& t : nombres)
            if (t.startsWith(prefijo))
                r << t.mid(prefijo.size());
        return r;
    };
    const auto enArbol = [&] {
        QStringList r;
        for (int i = 0; i < rama(gstrZelvMenor)->childCount(); ++i)
            r << rama(gstrZelvMenor)->child(i)->text(0);
        return numeros(r);
    };

    todosLosComandos();
    frmZVI& v = cargar();
    EXPECT_EQ(enArbol(), esperados) << "as the window loads the tree";
    // Opening the branch reads it again.
    rama(gstrZelvMenor)->setExpanded(false);
    // The branch is closed just before, because expanding an item that is already open signals
    // nothing and the list would not be read again.
    rama(gstrZelvMenor)->setExpanded(true);
    entregarPendientes();
    EXPECT_EQ(enArbol(), esperados) << "as the branch is read again";
    pulsar(rama(gstrZelvMenor));
    QStringList enGrid;
    // Grid rows count from 1, and column 2 holds the description.
    for (int f = 1; f <= v.sprGrid(0)->MaxRows(); ++f)
        enGrid << v.sprGrid(0)->GetText(2, f);
    EXPECT_EQ(numeros(enGrid), esperados) << "the branch's list beside the tree";
}

TEST_F(frmZVITest, CapturaEnCadaNodo)
{
    // Apart from this check the test has no expectations. It only produces pictures, so it is
    // skipped in an ordinary run.
    if (!Capturas::activas())
        GTEST_SKIP() << "pictures not asked for";
    todosLosComandos();
    // As it opens on a 1280x800 screen, with the names the distribution gives.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                      "VALUES (9001, ?, 'Remesa automática 2 - 14/12/2026 - 14/12/2026', "
                                      "'2026-12-14', 'ZVT')"),
                       {gstrIdOrdenante});
    w = std::make_unique<frmZVI>();
    frmZVI& v = *w;
    // As in the test of the tree's first width, the size is set before the load, which is why
    // cargar() is not used.
    v.resize(1280, 800);
    v.Form_Load();
    v.show();
    rama(gstrZelvMenor)->parent()->setExpanded(true);
    for (const QString& r : {gstrZelvMenor, gstrZelvMayor, gstrOtrasEntMenor, gstrOtrasEntMayor})
        rama(r)->setExpanded(true);
    Capturas::guardar(&v, QStringLiteral("frmZVI_alta_documentos"));
    pulsar(rama(gstrZelvMenor));
    Capturas::guardar(&v, QStringLiteral("frmZVI_rama"));
    pulsar(rama(gstrZelvMenor)->child(0));
    Capturas::guardar(&v, QStringLiteral("frmZVI_remesa"));
    pulsar(rama(gstrOtrasEntMayor));
    v.findChild<QCheckBox*>(QStringLiteral("chkRemPendEnviar"))->setChecked(true);
    v.chkRemPendEnviar_Click();
    Capturas::guardar(&v, QStringLiteral("frmZVI_pendientes"));
}

TEST_F(frmZVITest, TheBagListTheRowToReselectAndTheActivation)
{
    todosLosComandos();
    frmZVI& v = cargar();
    fpSpread* g = v.sprGrid(0);

    // The bag as a remittance list: no picture or amount, its description
    // cannot be edited in place, the set of new documents.
    v.Carga_Spr_remesas(gstrAltaDocumentos);
    ASSERT_EQ(g->MaxRows(), 1);
    EXPECT_TRUE(g->ColHidden(1));
    EXPECT_TRUE(g->ColHidden(3));
    // The spread works on a current cell: setCol() and setRow() choose it and Lock() then answers
    // for that cell alone. Both have to be set before the question.
    g->setCol(2);
    g->setRow(1);
    EXPECT_TRUE(g->Lock());
    EXPECT_FALSE(v.Boton(QStringLiteral("NUEVO"))->isEnabled());
    EXPECT_TRUE(v.Boton(QStringLiteral("EXPORTAR"))->isEnabled());
    // A branch afterwards shows the columns again and unlocks row 1.
    v.lngFilaSelRem = 5;
    // Row 5 was asked for but the branch has a single remittance. The load corrects the number as
    // well as the selection, so lngFilaSelRem is valid afterwards.
    v.Carga_Spr_remesas(gstrZelvMenor);
    EXPECT_FALSE(g->ColHidden(1));
    EXPECT_FALSE(g->ColHidden(3));
    g->setCol(2);
    g->setRow(1);
    EXPECT_FALSE(g->Lock());
    // A row to reselect beyond the last one becomes row 1.
    EXPECT_EQ(v.lngFilaSelRem, 1);
    EXPECT_EQ(g->SelectedRows(), (QList<int>{1}));

    // Activation on a root shows the documents; on a branch the remittances.
    pulsar(rama(gstrZelvMayor));
    v.lngNodeSeleccionado = 1;
    // The remembered node is set by hand to differ from the selected one. The activation has to
    // follow the remembered index and move the selection with it.
    v.Form_Activate();
    EXPECT_FALSE(v.sprGrid(1)->isHidden());
    EXPECT_TRUE(g->isHidden());
    EXPECT_EQ(arbol()->SelectedItem(), arbol()->NodeAt(1));
    // IndiceNodo() is the reverse of NodeAt(): it gives the position, counted from 1, that the
    // window remembers for a node.
    v.lngNodeSeleccionado = v.IndiceNodo(rama(gstrZelvMayor));
    v.Form_Activate();
    EXPECT_FALSE(g->isHidden());
    EXPECT_TRUE(v.sprGrid(1)->isHidden());
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrZelvMayor));
    // A remembered node beyond the tree reselects nothing.
    v.lngNodeSeleccionado = arbol()->Count() + 1;
    // One past the last node. A tree that has shrunk since the index was stored leaves such a
    // value, and the selection must then stay where it is.
    v.Form_Activate();
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrZelvMayor));
    // A search hit is kept once by the refresh.
    gblnBusquedaRemesa = true;
    v.lngNodeSeleccionado = v.IndiceNodo(rama(gstrZelvMayor));
    v.Form_Activate();
    // The flag serves one activation only and is cleared by it, so a later activation behaves
    // normally.
    EXPECT_FALSE(gblnBusquedaRemesa);
}

TEST_F(frmZVITest, ColumnWidthsFollowThePaneInProportion)
{
    frmZVI& v = cargar();
    v.resize(1200, 700);
    v.show();
    QApplication::processEvents();
    auto* split = v.findChild<QSplitter*>(QStringLiteral("fraResize"));
    QWidget* panel = v.findChild<QWidget*>(QStringLiteral("picVarios"));
    // A pane of 8580 + 30 twips (574 pixels at 96 dpi).
    const int total = split->sizes().at(0) + split->sizes().at(1);
    // The sum of the two sizes is kept, so the splitter can give the pane exactly 574 pixels. At
    // 96 dpi a pixel is 15 twips, and 574 times 15 is 8610.
    split->setSizes({total - 574, 574});
    QApplication::processEvents();
    // The expected widths below hold for this pane width only, so any other width stops the test
    // here.
    ASSERT_EQ(panel->width(), 574);
    v.AjustarColumnas();
    fpSpread* r = v.sprGrid(0);
    // The tolerance of 30 twips is two pixels at 96 dpi, which leaves room for rounding when twips
    // become whole pixels.
    EXPECT_NEAR(r->ColWidthTwips(2), 4562, 30);
    EXPECT_NEAR(r->ColWidthTwips(3), 3198, 30);
    // Column 4 carries the id and takes no width, but its text can still be read.
    EXPECT_EQ(r->ColWidthTwips(4), 0);
    fpSpread* d = v.sprGrid(1);
    // Indexed by column number, so the first two entries only fill places. Column 6, which holds
    // the document id, must be exactly 0 and is checked after the loop.
    const int esperado[] = {0, 0, 2641, 1817, 1199, 787, 0, 699, 699, 839};
    for (int c : {2, 3, 4, 5, 7, 8, 9})
        EXPECT_NEAR(d->ColWidthTwips(c), esperado[c], 30) << c;
    EXPECT_EQ(d->ColWidthTwips(6), 0);
}

TEST_F(frmZVITest, WhatRunsOnceTheWindowIsOpenWaitsUntilItIsOnTheScreenPainted)
{
    // The recovery of sends cut short runs there and may wait for the
    // database: the clerk sees the window first.
    PintadoVisto pintado;
    bool corrido = false;
    bool pintadaAntes = false;
    // The callback copies the painted state at the moment it runs. Looking at it after the loop
    // would not tell which of the two came first.
    frmZVI::fijarAlAbrir([&](frmZVI&) {
        corrido = true;
        pintadaAntes = pintado.pintada;
    });
    // The filter is on the application before the window exists, so its very first paint is seen.
    qApp->installEventFilter(&pintado);
    frmZVI* v = frmZVI::Abrir(DatosDemo::cajero());
    EXPECT_FALSE(corrido) << "it ran before the window that opened it was gone";
    // Events are processed until the callback has run, but for at most 50 rounds, so a callback
    // that never comes fails the test instead of hanging it.
    for (int i = 0; i < 50 && !corrido; ++i)
        QCoreApplication::processEvents();
    // The filter is a local object, so it is taken off the application as soon as the wait is
    // over.
    qApp->removeEventFilter(&pintado);
    EXPECT_TRUE(corrido);
    EXPECT_TRUE(pintadaAntes);
    // Abrir() does not put this window in w, so the fixture's tear-down would not destroy it. The
    // test unloads it itself and lets the events that follow run.
    v->Descargar();
    QCoreApplication::processEvents();
}
