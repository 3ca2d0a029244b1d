#pragma once

// What the bulk-capture window's tests share: the demo company's bag, the
// cashier as the clerk, the demo's document types, and the window torn down
// with the hooks it set.

#include "CRemesasDB.h"
#include "CUsuariosCtrl.h"
#include "Capturas.h"
#include "DatosDemo.h"
#include "FrmAltasMasivas.h"
#include "VariablesGlobales.h"
#include "VentanaTest.h"
#include "fpSpread.h"
#include "cConexion.h"
#include "frmZVI.h"

#include <QBuffer>
#include <QImage>

#include <memory>

inline Recordset consulta(const QString& sql, const QVariantList& valores = {})
{
    Recordset rs;
    gobjConexion->openrecordset(rs, sql, valores);
    return rs;
}

/// A small TIFF, as the reader writes it.
inline QByteArray tiff(int ancho, QRgb color)
{
    QImage img(ancho, ancho / 2, QImage::Format_RGB32);
    img.fill(color);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "TIFF");
    return b;
}

class AltasMasivasFixture : public VentanaTest {
protected:
    void SetUp() override
    {
        VentanaTest::SetUp();
        Capturas::cargarDatosDemo();
        gstrIdRemesaSR = QString::number(qint64(CRemesasDB().GetIdRemesaEmpresaSR()));
        glngIdUsuario = CUsuariosCtrl().getIdUsuario(DatosDemo::cajero());
        gstrFicheroTiposDoc = carpeta.write(QStringLiteral("tipos.txt"),
                                            "[TIPOS VALIDOS]\r\nCheque=42\r\nPagare=82\r\n[TIPOS VISIBLES]\r\n"
                                            "4200=4200 Cheque\r\n8200=8200 Pagar\xe9\r\n");
    }
    void TearDown() override
    {
        w.reset();
        frmZVI::reiniciarComandos();
        FrmAltasMasivas::fijarVentanaAmpliacion({});
        VentanaTest::TearDown();
    }

    fpSpread* grid() const { return w->sprOrdenes; }
    QString celda(int col, int fila) const { return grid()->GetText(col, fila); }

    std::unique_ptr<FrmAltasMasivas> w;
};
