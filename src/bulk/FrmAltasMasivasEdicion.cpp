#include "FrmAltasMasivas.h"

#include "CodigosTecla.h"
#include "FrmMantenimientoTalones.h"
#include "ImageList.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "Teclas.h"
#include "TablaTextos.h"
#include "TeclasTrasLectura.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmSelCliente.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

// Reader deliveries and the grid's own editing: picker button, keys, edit
// mode, the row header's double click.

// The reader. ----------------------------------------------------------------------------------

void FrmAltasMasivas::objLectora_LectoraDatos(const Coleccion& Dato)
{
    // The reader hands deliveries over one at a time, in order, and none
    // while a box or a transaction is open; each one carries its own record.
    if (Dato.isEmpty())
        return;
    // A read he follows scrolls the rows; his hand at rest over them aims at
    // the rows he saw for as long as his keys do at the document he saw.
    sprOrdenes->RecordarFilasVistas(TeclasTrasLectura::kSinVerMs);
    Seguida seguida{sprOrdenes->ActiveCol(), sprOrdenes->ActiveRow(), sprOrdenes->verticalScrollBar()->value(),
                    sprOrdenes->horizontalScrollBar()->value(), Reloj::msTranscurridos()};
    const AltaMasiva::Pasos p = logica().MuestraDatos(Dato);
    cmdxAceptar->setEnabled(true);
    aplicar(p);
    // So do his keys: one typed before he can have seen where it took him
    // was typed where he was.
    m_seguida.reset();
    if (sprOrdenes->ActiveCol() != seguida.col || sprOrdenes->ActiveRow() != seguida.fila) {
        seguida.colTras = sprOrdenes->ActiveCol();
        seguida.filaTras = sprOrdenes->ActiveRow();
        m_seguida = seguida;
    }
}

void FrmAltasMasivas::teclaTrasLectura(const QKeyEvent* tecla)
{
    if (!m_seguida || tecla->isAutoRepeat() || Teclas::modificador(tecla->key()))
        return;
    // What the program sends itself was judged already.
    if (!tecla->spontaneous() && !Teclas::delSistema(tecla))
        return;
    const Seguida s = *std::exchange(m_seguida, std::nullopt);
    // One that went down before the read, or in the moment after it, came
    // before it for him; the read, had it come after, would have found him
    // at work and left him there.
    if (OrigenTeclas::pulsadaEn(tecla) - s.en > TeclasTrasLectura::kSinVerMs || sprOrdenes->EditMode()
        || sprOrdenes->ActiveCol() != s.colTras || sprOrdenes->ActiveRow() != s.filaTras)
        return;
    sprOrdenes->SetActiveCell(s.col, s.fila);
    sprOrdenes->verticalScrollBar()->setValue(s.vertical);
    sprOrdenes->horizontalScrollBar()->setValue(s.horizontal);
}

void FrmAltasMasivas::objLectora_LectoraError(qint32 Error, const QString& Descripcion)
{
    picLed->setPixmap(ImageList::ilsLector().Picture(3));
    MsgBox::Show(QStringLiteral("Error: ") + QString::number(Error) + QLatin1Char(' ') + Descripcion,
                 vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Lectora de Cheques"), this);
}

void FrmAltasMasivas::objLectora_LectoraActiva(bool OnOff)
{
    MostrarLector(OnOff);
}

void FrmAltasMasivas::MostrarLector(bool activa)
{
    picLectorOFF->setVisible(!activa);
    picLectorON->setVisible(activa);
    picLed->setPixmap(ImageList::ilsLector().Picture(activa ? 1 : 2));
    lblLector->setText(LoadResString(activa ? 11295 : 11362));
    CmdIniciar->setEnabled(lblLector->text() == LoadResString(11295));
}

void FrmAltasMasivas::GrabarImagen(int lngNumLin, double dblCodTalon, bool blnsindatos)
{
    logica().mstrDirImg = mstrDirImg;
    logica().GrabarImagen(lngNumLin, dblCodTalon, blnsindatos);
}

// The grid. --------------------------------------------------------------------------------------

void FrmAltasMasivas::sprOrdenes_ButtonClicked(int col, int row)
{
    if (col != AltaMasiva::ColBoton || row < 1 || row > sprOrdenes->MaxRows())
        return;
    AltaMasiva& l = logica();
    if (!guardarAntesDeVentana())
        return;
    frmSelCliente picker(sprOrdenes, this);
    picker.mstrCliente = sprOrdenes->GetText(AltaMasiva::ColNombre, row);
    Ventanas::modal(picker);
    l.mblnFilaModificada = true;
    l.mblnClienteModificado = true;
    if (!sprOrdenes->GetText(AltaMasiva::ColCuenta, row).trimmed().isEmpty()
        && !picker.LblCodSel->text().isEmpty()) {
        const AltaMasiva::Grabacion g = l.GrabarTalonSR(row, row, false, false);
        if (g.fueraDeBolsa) {
            l.QuitarFilasFueraDeBolsa();
            ActualizarFila(255);
            return;
        }
        // The cursor goes to the customer code: the codes panel closes.
        picCodDocValidos->hide();
        sprOrdenes->SetActiveCell(AltaMasiva::ColCliente, row);
        ActualizarFila(255);
    }
}

void FrmAltasMasivas::sprOrdenes_EditMode(int col, int row)
{
    logica().ModoEdicion(col, row);
    if (col == AltaMasiva::ColNombre || col == AltaMasiva::ColCliente)
        sprOrdenes->setEditModeReplace(true);
}

void FrmAltasMasivas::sprOrdenes_KeyDown(int& keyCode, int /*shift*/)
{
    AltaMasiva& l = logica();
    // Insert also over a cell still being typed: what was typed stays in
    // its cell, its row is left as a move would leave it, and the keys
    // that follow go into the new row.
    if (keyCode == CodigosTecla::vbKeyInsert) {
        keyCode = 0;
        aplicar(l.NuevaFilaManual());
        return;
    }
    if (sprOrdenes->EditMode())
        return;
    if (keyCode == CodigosTecla::vbKeyDelete) {
        keyCode = 0;
        BorrarFilaActiva();
    } else if (keyCode == CodigosTecla::vbKeyReturn
               && sprOrdenes->ActiveCol() == AltaMasiva::ColBoton) {
        keyCode = 0;
        sprOrdenes_ButtonClicked(AltaMasiva::ColBoton, sprOrdenes->ActiveRow());
    }
}

void FrmAltasMasivas::BorrarFilaActiva()
{
    AltaMasiva& l = logica();
    const AltaMasiva::Borrado b = l.QueBorrar();
    if (b == AltaMasiva::Borrado::Nada)
        return;
    if (b == AltaMasiva::Borrado::ConPregunta
        && MsgBox::Show(LoadResString(10633) + QStringLiteral("\r\n") + LoadResString(10051),
                        vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, LoadResString(10057), this)
               != vb::vbYes)
        return;
    l.mstrDirImg = mstrDirImg;
    l.BorrarFila();
    if (sprOrdenes->MaxRows() == 0) {
        VaciarVistas(false);
        txtIncidencias->clear();
        cmdVerTalon->setEnabled(false);
        cmdAmpliarTalon->setEnabled(false);
        cmdImprimirTalon->setEnabled(false);
    } else {
        ActualizarFila(255);
    }
}

void FrmAltasMasivas::sprOrdenes_KeyPress(int& keyAscii)
{
    if (keyAscii <= 0)
        return;
    // A character or a Backspace is typing, taken by the cell or not.
    if (keyAscii >= 32 || keyAscii == CodigosTecla::vbKeyBack)
        logica().TrabajoEnFila(sprOrdenes->ActiveRow());
    if (!logica().TeclaAdmitida(sprOrdenes->ActiveCol(), sprOrdenes->ActiveRow(), QChar(keyAscii)))
        keyAscii = 0;
}

void FrmAltasMasivas::sprOrdenes_DblClick(int col, int row)
{
    if (col != 0 || row < 1 || row > sprOrdenes->MaxRows())
        return;
    AltaMasiva& l = logica();
    // 1.
    l.FijarCeldaActiva();
    // 2. A row never stored opens nothing.
    if (sprOrdenes->GetText(AltaMasiva::ColIdTalon, row).trimmed().isEmpty())
        return;
    // What was typed into the row is stored first; a row that cannot be
    // stored opens nothing over it.
    if (!guardarAntesDeVentana())
        return;
    // 3, 4.
    sprOrdenes->SetActiveCell(AltaMasiva::ColCuenta, row);
    l.mlngFilaActual = row;
    l.mlngFilaDestino = row;
    ActualizarFila(255);
    l.mdblIdTalonEdicion = l.IdFila(row);
    l.mlngFilaEdicion = row;
    // A window the end of the run closed under a box of that save opens
    // nothing more.
    if (m_cerrada)
        return;
    // 5, 6. The reader stays this window's: a stored document takes no
    // read, so what the reader brings meanwhile waits, counted in the
    // document window, and becomes rows here once it closes.
    {
        FrmMantenimientoTalones ficha(this);
        ficha.IdRemesa = gstrIdRemesaSR.trimmed().toDouble();
        ficha.IdTalon = l.mdblIdTalonEdicion;
        ficha.lectoraDeDebajo = objLectora;
        Ventanas::modal(ficha);
    }
    // 7.
    if (gblnTalonGrabado) {
        l.RecargarTalonSR(l.mdblIdTalonEdicion, l.mlngFilaEdicion);
        gblnTalonGrabado = false;
        ActualizarFila(255);
    }
}
