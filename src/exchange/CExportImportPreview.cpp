// The preview of a send file: its blocks as tree nodes and its documents as
// grid rows of the history-detail window, nothing stored.

#include "CExportImport.h"

#include "CamposEnvio.h"
#include "FrmDetalleHistorico.h"
#include "LectorLineasEnvio.h"
#include "TreeView.h"
#include "fpSpread.h"

using CamposEnvio::campo;
using CamposEnvio::fechaDe;
using CamposEnvio::tal;

// Turns a send file into what the window shows: an accepted 10 record opens a tree node, a 20
// record adds a grid row under it, and a 25 record puts the customer's name on the last row. The
// members tRemesa, tOrdenante, tBenef and tTalon carry the block between the steps: a header
// empties them all, a document empties the last two, and the add_ methods read what they hold. The
// order of the records therefore matters, as a row belongs to the last node made.
void CExportImport::LeerImportacionPreview(const QString& strFichero, const QString& strRemesa,
                                           const QString& strTipoProducto, bool blnprevBenef)
{
    Q_UNUSED(strFichero)
    Q_UNUSED(strRemesa)
    if (!m_fichero || !m_vista)
        return;
    lngNumRegistros = 0;
    bool saltar = false;
    QString nodo;

    LectorLineasEnvio lector(*m_fichero);
    QByteArray bytes;
    while (lector.leerBytes(bytes)) {
        ++lngNumRegistros;
        const bool cabecera = bytes.startsWith("10");
        // The rest of a rejected block is passed over before its lines are decoded, up to the next
        // 10 record.
        if (saltar && !cabecera)
            continue;
        if (!cabecera && !bytes.startsWith("20") && !bytes.startsWith("25"))
            continue;
        const QString linea = LectorLineasEnvio::decodificar(bytes);
        if (cabecera) {
            VaciaTypeRemesa();
            VaciaTypeordenante();
            VaciaTypeBenef();
            VaciaTypeTalon();
            tOrdenante.strIdOrdenante = campo(linea, 5, 14);
            tRemesa.FAlta = fechaDe(tal(linea, 30, 35));
            tOrdenante.strEntidad = campo(linea, 46, 49);
            tOrdenante.strOficina = campo(linea, 50, 53);
            tOrdenante.strNumCuenta = campo(linea, 54, 63);
            tOrdenante.strDC = campo(linea, 64, 65);
            const QString tipo = tal(linea, 27, 29);
            // A header whose type is blank goes with whatever product type was asked for. With ZVT
            // asked for, a ZVT header opens a node and a ZVN one sets saltar.
            if (blnprevBenef || strTipoProducto.isEmpty() || tipo == strTipoProducto || tipo.trimmed().isEmpty()) {
                tRemesa.IdTipo = strTipoProducto.isEmpty() ? tipo : QString();
                nodo = add_Remesa_trw();
                saltar = false;
            } else {
                saltar = true;
            }
            continue;
        }
        // A file whose first line is already a 20 or 25 record still gets a node to hang its rows
        // on.
        if (lngNumRegistros == 1)
            nodo = add_Remesa_trw();
        if (bytes.startsWith("20")) {
            VaciaTypeBenef();
            VaciaTypeTalon();
            tBenef.idCliente = tal(linea, 15, 26);
            tBenef.strEntidad = tal(linea, 39, 42);
            tBenef.strOficina = tal(linea, 43, 46);
            tBenef.strNumCuenta = tal(linea, 47, 56);
            tBenef.strDC = tal(linea, 57, 58);
            if (linea.size() >= 27)
                tTalon.NumDoc = campo(linea, 27, 33);
            tTalon.IdRemesa = nodo;
            // Read as the import reads it: an amount it refuses shows as none.
            tTalon.Importe = CamposEnvio::importeDocumento(tal(linea, 64, 76));
            add_Talon_spr(nodo);
        } else {
            // The name is taken only when the last document's customer and account are complete
            // and this record repeats that customer, since add_Nombre_spr writes on the last row
            // without checking whose it is.
            const tBenefEnvio& b = tBenef;
            if (!b.idCliente.isEmpty() && !b.strEntidad.isEmpty() && !b.strOficina.isEmpty()
                && !b.strNumCuenta.isEmpty() && !b.strDC.isEmpty() && tal(linea, 15, 26) == b.idCliente) {
                tBenef.NombreCli = tal(linea, 27, 61);
                add_Nombre_spr();
            }
        }
    }
}

QString CExportImport::add_Remesa_trw()
{
    // Numbered from the nodes already in the tree, so two blocks with the same company, account
    // and date still get different keys. With type ZVN the third node reads RZVN3.
    const int n = m_vista->trwRemesas->Count() + 1;
    const QString clave = QStringLiteral("R") + QString::number(n) + QLatin1Char('|') + tOrdenante.strIdOrdenante.trimmed()
                          + QLatin1Char('|') + tOrdenante.strEntidad + QLatin1Char('.') + tOrdenante.strOficina
                          + QLatin1Char('.') + tOrdenante.strDC + QLatin1Char('.') + tOrdenante.strNumCuenta
                          + QLatin1Char('|') + (tRemesa.FAlta.isValid() ? textoFecha(tRemesa.FAlta) : QString());
    const QString texto = QStringLiteral("R") + tRemesa.IdTipo + QString::number(n);
    return m_vista->agregarRemesa(clave, texto);
}

void CExportImport::add_Talon_spr(const QString& strRemesaAct)
{
    tBenef.idCliente.remove(QLatin1Char('-'));
    const QString cuenta = tBenef.strEntidad + QLatin1Char('.') + tBenef.strOficina + QLatin1Char('.') + tBenef.strDC
                           + QLatin1Char('.') + tBenef.strNumCuenta;
    m_vista->agregarTalon(tTalon.NumDoc, QString(), cuenta, tTalon.Importe.euros(), strRemesaAct);
}

void CExportImport::add_Nombre_spr()
{
    fpSpread* grid = m_vista->sprTalones;
    // With an empty grid the name is dropped, as there is no row to take it.
    if (grid->MaxRows() >= 1)
        grid->SetText(2, grid->MaxRows(), tBenef.NombreCli);
}
