#pragma once

#include "CRemesasDB.h"
#include "CUsuariosCtrl.h"
#include "Capturas.h"
#include "DatosDemo.h"
#include "FicherosWeb.h"
#include "SalidaPrograma.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "VentanaTest.h"
#include "cConexion.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QTreeWidgetItem>

#include <memory>

/// The main window on the demo company's data, as a clerk sees it after
/// logging on.
class frmZVIFixture : public VentanaTest {
protected:
    void SetUp() override
    {
        VentanaTest::SetUp();
        frmZVI::reiniciarComandos();
        Capturas::cargarDatosDemo();
        gstrIdRemesaSR = QString::number(qint64(CRemesasDB().GetIdRemesaEmpresaSR()));
        glngIdUsuario = CUsuariosCtrl().getIdUsuario(DatosDemo::cajero());
    }
    void TearDown() override
    {
        w.reset();
        frmZVI::reiniciarComandos();
        VentanaTest::TearDown();
    }

    /// A loaded main window (not shown).
    frmZVI& cargar()
    {
        w = std::make_unique<frmZVI>();
        w->Form_Load();
        return *w;
    }
    TreeView* arbol() const { return w->findChild<TreeView*>(QStringLiteral("tvwDatos")); }
    QString etiqueta(const char* nombre) const { return w->findChild<QLabel*>(QString::fromLatin1(nombre))->text(); }
    /// The node of a branch label.
    QTreeWidgetItem* rama(const QString& etiqueta) const
    {
        return arbol()->Node(QLatin1Char('\\') + etiqueta + QLatin1Char('\\'));
    }
    /// Clicks a node as the user does.
    void pulsar(QTreeWidgetItem* n)
    {
        arbol()->setSelectedItem(n);
        w->tvwDatos_NodeClick(n);
    }
    /// Every command of the other windows present, doing nothing.
    static void todosLosComandos()
    {
        for (const char* k : {"EXPORTAR", "IMPORTAR", "NUEVO", "BORRAR", "EDITAR", "ALTAMASIVA", "AUTOREMESAR",
                              "CLIENTES", "ORDENANTES", "ON", "OFF", "INFORMES", "HISTORICOS", "CONSULTADOC", "BUSCAR",
                              "USUARIO", "EMPRESA", "IMPORTAR_CLIENTES_CSB", "EDITAR_M", "CAMBIO_MONEDA",
                              "EUROCALCULADORA"})
            frmZVI::fijarComando(QString::fromLatin1(k), [](frmZVI&) {});
        frmZVI::fijarVentanaRemesas([](frmZVI&, const frmZVI::PeticionRemesa&) {});
        frmZVI::fijarVentanaTalones([](frmZVI&, double, double) {});
    }

public:
    /// A plain picture of that size written in `formato` ("jpeg", "png"…).
    static QByteArray imagen(int ancho, int alto, const char* formato, Qt::GlobalColor color = Qt::darkRed)
    {
        QImage img(ancho, alto, QImage::Format_RGB32);
        img.fill(color);
        QByteArray datos;
        QBuffer buffer(&datos);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(QImageWriter(&buffer, formato).write(img));
        return datos;
    }

protected:
    std::unique_ptr<frmZVI> w;
};
