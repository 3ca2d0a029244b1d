#include "AltaMasiva.h"

#include "CTalonesDB.h"
#include "Coleccion.h"
#include "DatosLectura.h"
#include "DigitosControl.h"
#include "FicherosWeb.h"
#include "FormatoPantalla.h"
#include "ImagenesDocumento.h"
#include "RechazoLectura.h"
#include "Recordset.h"
#include "Reloj.h"
#include "Valor.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QDate>

// Reader deliveries and the grid's own editing keys.

namespace {

QString dato(const Coleccion& d, const char* clave)
{
    return DatosLectura::strCampo(d, QString::fromLatin1(clave));
}

} // namespace

AltaMasiva::Pasos AltaMasiva::MuestraDatos(const Coleccion& datos)
{
    // A clerk at work (a cell being typed in included) keeps his cursor,
    // the rows he sees and what he types: the delivery only appends.
    const bool siguiendo = blnSiguiendoLectora();
    const bool comoLaDejaron = blnComoLaDejaron();
    const bool sinDatos = DatosLectura::blnFallida(datos);
    if (sinDatos)
        mintIdErr = DatosLectura::intIdErr(datos);
    const int colAntes = m_spr->ActiveCol();
    const int filaAntes = m_spr->ActiveRow();
    // 1.
    const int f = m_spr->MaxRows() + 1;
    m_spr->setMaxRows(f);
    fijarLectura(f, datos);
    if (sinDatos) {
        // 2.
        poner(ColCuenta, f, QString());
        poner(ColCliente, f, QStringLiteral("GENERICO"));
        poner(ColImporte, f, FormatoPantalla::importeEuros(0));
        fijarLecturaFallida(f, mintIdErr);
    } else {
        // 3. Columns 2, 7, 3, 4, 5, 6.
        const QString entidad = dato(datos, "Entidad");
        const QString oficina = dato(datos, "Oficina");
        const QString cuenta = dato(datos, "Cuenta");
        const QString numDoc = dato(datos, "NumDoc");
        const QString tipo = dato(datos, "TipoDoc");
        const QString dc = Globals::strDigitosControl(entidad + oficina, cuenta);
        // The account column's own form, as the bag's rows show it.
        const QChar punto(0x00B7);
        poner(ColCuenta, f, entidad + punto + oficina + punto + dc + punto + cuenta);
        const QString importe = dato(datos, "Importe");
        const std::optional<Importe> leido = FormatoPantalla::leerImporte(importe);
        // An amount that cannot be read stays as delivered, for the check to show.
        poner(ColImporte, f,
              importe.isEmpty() ? FormatoPantalla::importeEuros(0)
                                : (leido ? FormatoPantalla::importe(*leido) : importe));
        if (!numDoc.isEmpty())
            poner(ColNumDoc, f, numDoc);
        if (!numDoc.isEmpty() && !tipo.isEmpty())
            poner(ColDCNumDoc, f, Globals::strDigitoControlDocumento(tipo + numDoc));
        if (!tipo.isEmpty()) {
            poner(ColCodDoc, f, tipo);
            poner(ColDCCodDoc, f, Globals::strDigitoControlEntidad(tipo));
        }
        FormatoFecha(f);
        const QDate vto = DatosLectura::fechaVto(datos);
        const QString fam = tipo.size() > 1 ? tipo.left(2) : QString();
        // Code 90 has no bearer choice, with or without its due date.
        if (fam == QLatin1String("90")) {
            poner(ColTipoPagare, f, QStringLiteral("Al portador"));
            CeldaTextoFijo(f, ColTipoPagare);
        }
        if (vto.isValid()) {
            poner(ColFechaVto, f, FormatoPantalla::fecha(vto));
        } else if (!fam.isEmpty() && fam != QLatin1String("90") && fam != QLatin1String("82")
                   && fam != QLatin1String("83") && fam != QLatin1String("91")) {
            poner(ColFechaVto, f, FormatoPantalla::fecha(Reloj::hoy()));
        }
    }
    // 4. A read account and number cannot be changed by typing.
    BloquearCeldas(f, ColEstado, f, ColCuenta, true);
    BloquearCeldas(f, ColImporte, f, ColImporte, false);
    if (texto(ColCuenta, f).trimmed().isEmpty())
        BloquearCeldas(f, ColEstado, f, ColCuenta, false);
    BloquearCeldas(f, ColNumDoc, f, ColNumDoc, true);
    if (texto(ColNumDoc, f).trimmed().isEmpty())
        BloquearCeldas(f, ColNumDoc, f, ColNumDoc, false);
    // 5.
    if (!blnLineaVacia(f))
        GrabarTalonSR(f, 0, true, sinDatos);
    // 6. The customer the document was stored with.
    const double id = IdFila(f);
    if (id > 0) {
        Recordset rs = CTalonesDB().GetDatosClienteTalon(id);
        if (!rs.isNull() && !rs.Eof()) {
            const QVariant codigo = rs.value(QStringLiteral("CodCliente"));
            const QVariant nombre = rs.value(QStringLiteral("NombreCli"));
            poner(ColCliente, f, Valor::EsNulo(codigo) ? QString() : Valor::Texto(codigo));
            poner(ColNombre, f, Valor::EsNulo(nombre) ? QString() : Valor::Texto(nombre));
        }
    }
    // The row is checked as the cursor entering it checks it, whatever the
    // clerk is doing.
    if (id > 0 && texto(ColEstadoLinea, f) == QLatin1String("E")) {
        Pasos comprobacion;
        ComprobarMarca(f, false, true, comprobacion);
    }
    if (!siguiendo) {
        // Held only by his aim, the delivery appended and left the rows and
        // the cursor as they were: once his hand rests, the next one follows.
        if (comoLaDejaron)
            CursorColocado();
        Pasos p;
        p.quitarFilas = !m_fueraDeBolsa.isEmpty();
        return p;
    }
    // 7. The leave-cell pass completes the row and shows it; the delivery
    // carries no kept value into it.
    Pasos p = ProcesarCambioCelda(colAntes, filaAntes, ColCuenta, f, false);
    // The delivery ends on the new row's account.
    m_spr->SetActiveCell(ColCuenta, f);
    CursorColocado();
    mlngFilaActual = f;
    mlngFilaDestino = f;
    p.activarCol = 0;
    p.activarFila = 0;
    p.panel = Pasos::Panel::Ocultar;
    p.actualizarFila = true;
    return p;
}

Coleccion AltaMasiva::LecturaSinGuardar(int fila) const
{
    Coleccion d;
    if (IdFila(fila) != 0 || texto(ColManual, fila).trimmed() == QLatin1String("S"))
        return d;
    // The row's read as it was delivered, whatever a check emptied or the
    // clerk typed over since.
    if (Coleccion leida = lectura(fila); !leida.isEmpty())
        return leida;
    // A failed read's row is its read however empty it looks: a save that
    // failed may have taken its account and customer away.
    if (const int n = lecturaFallida(fila); n > 0) {
        d.Add(n, QStringLiteral("IDERR"));
        d.Add(QString(), QStringLiteral("DESCERR"));
        return d;
    }
    if (blnLineaVacia(fila))
        return d;
    // The read's entity and number name its scans; its cells stay locked.
    d.Add(texto(ColCuenta, fila).left(4), QStringLiteral("Entidad"));
    d.Add(texto(ColNumDoc, fila), QStringLiteral("NumDoc"));
    d.Add(texto(ColImporte, fila), QStringLiteral("Importe"));
    return d;
}

QList<Coleccion> AltaMasiva::LecturasSinGuardar() const
{
    QList<Coleccion> lecturas;
    for (int f = 1; f <= m_spr->MaxRows(); ++f)
        if (const Coleccion d = LecturaSinGuardar(f); !d.isEmpty())
            lecturas << d;
    return lecturas;
}

AltaMasiva::Pasos AltaMasiva::NuevaFilaManual()
{
    TerminarEdicion();
    const int col = m_spr->ActiveCol();
    const int row = m_spr->ActiveRow();
    const int f = m_spr->MaxRows() + 1;
    m_spr->setMaxRows(f);
    poner(ColManual, f, QStringLiteral("S"));
    poner(ColImagen, f, QString());
    FormatoFecha(f);
    Pasos p = ProcesarCambioCelda(col, row, ColCuenta, f);
    if (p.activarCol == 0) {
        p.activarCol = ColCuenta;
        p.activarFila = f;
    }
    m_spr->SetActiveCell(p.activarCol, p.activarFila);
    return p;
}

AltaMasiva::Borrado AltaMasiva::QueBorrar() const
{
    const int fila = m_spr->ActiveRow();
    if (m_spr->MaxRows() == 0 || fila < 1 || fila > m_spr->MaxRows())
        return Borrado::Nada;
    const QString s = texto(ColEstadoLinea, fila);
    if ((s.isEmpty() || blnLineaVacia(fila)) && IdFila(fila) == 0)
        return Borrado::SinPregunta;
    return Borrado::ConPregunta;
}

void AltaMasiva::BorrarFila()
{
    const int fila = m_spr->ActiveRow();
    if (fila < 1 || fila > m_spr->MaxRows())
        return;
    const double id = IdFila(fila);
    if (id > 0 && !ImagenesDocumento::BorrarTalon(id, mstrDirImg, gstrIdRemesaSR.trimmed().toDouble())) {
        AvisarFueraDeBolsa(fila, true);
        m_fueraDeBolsa.removeAll(id);
    }
    if (const Coleccion lectura = LecturaSinGuardar(fila); !lectura.isEmpty())
        RechazoLectura::descartarEscaneos(mstrDirImg, lectura);
    m_spr->DeleteRows(fila, 1);
    FilaQuitada(fila);
    const int filas = m_spr->MaxRows();
    if (filas > 0) {
        const int activa = qBound(1, m_spr->ActiveRow(), filas);
        if (texto(ColEstadoLinea, activa) == QLatin1String("E")) {
            Pasos comprobacion;
            ComprobarMarca(activa, false, true, comprobacion);
        }
    }
    mlngFilaActual = filas > 0 ? qBound(1, m_spr->ActiveRow(), filas) : 0;
    mlngFilaDestino = mlngFilaActual;
}

void AltaMasiva::ModoEdicion(int col, int row)
{
    if (row < 1 || row > m_spr->MaxRows())
        return;
    if (col == ColCuenta && blnMantenerNumCuenta && texto(ColCuenta, row).trimmed().isEmpty()) {
        poner(ColCuenta, row, mstrNumCuentaMantenida);
        poner(ColModificada, row, QStringLiteral("S"));
    } else if (col == ColImporte && blnMantenerImporte) {
        const std::optional<Importe> v = FormatoPantalla::leerImporte(texto(ColImporte, row));
        if (!v || v->centimos() == 0) {
            poner(ColImporte, row, FormatoPantalla::importeEuros(mdblImporteMantenido));
            poner(ColModificada, row, QStringLiteral("S"));
        }
    } else if (col == ColFechaVto && blnMantenerFVto && texto(ColFechaVto, row).trimmed().isEmpty()) {
        poner(ColFechaVto, row, mstrFechaVtoMantenida);
    }
}

void AltaMasiva::FijarCeldaActiva()
{
    const int fila = m_spr->ActiveRow();
    if (fila < 1 || fila > m_spr->MaxRows())
        return;
    if (m_spr->ActiveCol() == ColCodDoc) {
        CeldaTextoFijo(fila, ColCodDoc);
        m_spr->setCol(ColCodDoc);
        m_spr->setRow(fila);
        m_spr->setTypeHAlign(HAlign::Center);
    } else if (m_spr->ActiveCol() == ColTipoPagare) {
        CeldaTextoFijo(fila, ColTipoPagare);
    }
}

bool AltaMasiva::TeclaAdmitida(int col, int row, QChar tecla)
{
    if (col >= ColCuenta && col <= ColDCCodDoc && (tecla == QLatin1Char('.') || tecla == QLatin1Char(',')))
        return false;
    // The number and the check digits hold digits only; keys such as
    // Backspace, Enter, Tab and Esc still work there.
    if ((col == ColNumDoc || col == ColDCNumDoc || col == ColDCCodDoc) && tecla.unicode() >= 32 && !tecla.isDigit())
        return false;
    if (m_spr->MaxRows() == 0 || row < 1 || row > m_spr->MaxRows())
        return true;
    // A key never clears the row's change mark: only a save that stored the
    // row does, and the change of a cell sets it.
    if (col == ColNumDoc) {
        poner(ColModificada, row, QStringLiteral("S"));
    } else if (col == ColCodDoc) {
        if (tecla == QChar(8))
            return true;
        if (texto(ColCodDoc, row).size() >= 4)
            return false;
        return tecla.isDigit() || tecla == QChar(13);
    }
    return true;
}
