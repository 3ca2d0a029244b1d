#include "AltaMasiva.h"

#include "CClientesCtrl.h"
#include "CClientesDB.h"
#include "CTalonesCtrl.h"
#include "CTalonesDB.h"
#include "Coleccion.h"
#include "ConsultasBolsa.h"
#include "DigitosControl.h"
#include "CodePage.h"
#include "DatosLectura.h"
#include "Failure.h"
#include "FicherosWeb.h"
#include "FilaValidacionSpread.h"
#include "FormatoPantalla.h"
#include "ImagenesDocumento.h"
#include "MsgBox.h"
#include "Recordset.h"
#include "Regional.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TextoCuenta.h"
#include "TransaccionBD.h"
#include "TextoNumerico.h"
#include "Valor.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>

#include <optional>

namespace {

const QString kGenerico = QStringLiteral("GENERICO");
const QString kAlPortador = QStringLiteral("Al portador");
const QString kOtros = QStringLiteral("Otros");
/// How long a pointer over the cells stays still before it no longer aims (ms).
constexpr int kMomentoQuieto = 1500;

QString familia(const QString& codigo)
{
    return codigo.left(2);
}

bool esPagareConEleccion(const QString& fam)
{
    return fam == QLatin1String("82") || fam == QLatin1String("83") || fam == QLatin1String("91");
}

/// A file of `carpeta` named `nombre`, letter case aside; "" when none.
QString entradaExacta(const QString& carpeta, const QString& nombre)
{
    if (!ImagenesDocumento::blnNombreAceptable(nombre))
        return QString();
    const QDir dir(carpeta);
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
        if (e.compare(nombre, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

} // namespace

QString AltaMasiva::strTitulo()
{
    return QStringLiteral("Alta Masiva de Documentos");
}

AltaMasiva::AltaMasiva(fpSpread* spr)
    : m_spr(spr)
{
    // Until the clerk moves or works, deliveries take the cursor along.
    CursorColocado();
}

QString AltaMasiva::texto(int col, int fila) const
{
    return m_spr->GetText(col, fila);
}

void AltaMasiva::poner(int col, int fila, const QString& t)
{
    m_spr->SetText(col, fila, t);
}

double AltaMasiva::IdFila(int fila) const
{
    return texto(ColIdTalon, fila).trimmed().toDouble();
}

// Layout. ---------------------------------------------------------------------------------

void AltaMasiva::PrepararGrid(fpSpread* spr)
{
    spr->setOperationMode(fpSpread::OperationMode::Normal);
    spr->setMaxRows(0);
    spr->setMaxCols(NumColumnas);
    // Widths in the grid's character units, wide enough for the whole
    // account and code in the system font.
    struct Columna {
        int col;
        const char* cabecera;
        CellType tipo;
        double ancho; // characters; 0 the default width
        int maxLen;
    };
    static const Columna columnas[] = {
        {ColEstado, "", CellType::Picture, 2.5, 0},
        {ColCuenta, "C.C.C.", CellType::Pic, 28, 0},
        {ColNumDoc, "N. Documento", CellType::Edit, 12, 7},
        {ColDCNumDoc, "DC", CellType::Edit, 3, 1},
        {ColCodDoc, "C. Doc", CellType::Edit, 6, 4},
        {ColDCCodDoc, "DC", CellType::Edit, 3, 1},
        {ColImporte, "Importe", CellType::Float, 11, 0},
        {ColFechaVto, "Fecha Vto", CellType::Date, 12.5, 0},
        {ColTipoPagare, "Tipo Pagaré", CellType::StaticText, 10.5, 0},
        {ColNombre, "Cliente", CellType::Edit, 22, 35},
        {ColCliente, "C. Cliente", CellType::Edit, 9, 12},
        {ColBoton, "", CellType::Button, 2.5, 0},
        {ColManual, "LineaManual", CellType::Edit, 0, 0},
        {ColModificada, "Modificada", CellType::Edit, 0, 0},
        {ColEstadoLinea, "EstadoLinea", CellType::Edit, 0, 0},
        {ColIncidencias, "Incidencias", CellType::Edit, 0, 999},
        {ColIdTalon, "IdTalon", CellType::Edit, 0, 0},
        {ColImagen, "Imagen", CellType::Edit, 0, 0},
        {ColLecturaFallida, "Duplicado", CellType::Edit, 0, 0},
        {ColLectura, "Lectura", CellType::Edit, 0, 0},
    };
    for (const Columna& c : columnas) {
        spr->SetText(c.col, 0, QString::fromUtf8(c.cabecera));
        spr->setCol(c.col);
        spr->setRow(-1);
        spr->setCellType(c.tipo);
        if (c.maxLen > 0)
            spr->setTypeMaxEditLen(c.maxLen);
        if (c.ancho > 0) {
            spr->setColWidth(c.col, c.ancho);
            // A header is never cut short.
            spr->AjustarAncho(c.col, false);
        }
    }
    spr->setColWidth(0, 2);
    spr->setCol(ColCuenta);
    spr->setRow(-1);
    spr->setTypePicMask(QString::fromUtf8("9999·9999·99·9999999999"));
    spr->setCol(ColImporte);
    spr->setTypeFloatDecimalPlaces(2);
    // A document's amount has at most 10 integer digits, however it comes.
    spr->setTypeFloatMin(-9999999999.99);
    spr->setTypeFloatMax(9999999999.99);
    spr->setTypeFloatDecimalChar(TextoNumerico::separadorDecimal().at(0));
    const QString miles = Tools::strSeparadorMiles();
    spr->setTypeFloatSepChar(miles.isEmpty() ? QChar() : miles.at(0));
    spr->setCol(ColFechaVto);
    spr->setTypeDateMin(QDate(1990, 1, 1));
    spr->setTypeDateMax(QDate(2100, 12, 31));
    if (gstrFormatoFecha == QLatin1String("mm/dd/yyyy"))
        spr->setTypeDateFormat(DateFormat::MMDDYY);
    else if (gstrFormatoFecha == QLatin1String("dd/mm/yyyy"))
        spr->setTypeDateFormat(DateFormat::DDMMYY);
    if (!gstrSeparadorFecha.isEmpty())
        spr->setTypeDateSeparator(gstrSeparadorFecha.at(0));
    spr->setCol(ColCodDoc);
    spr->setTypeHAlign(HAlign::Center);
    // The state picture is never typed into.
    spr->setCol(ColEstado);
    spr->setLock(true);
    for (int c = ColManual; c <= NumColumnas; ++c)
        spr->setColHidden(c, true);
}

// Document types. ----------------------------------------------------------------------

AltaMasiva::TiposVisibles AltaMasiva::LeerTiposVisibles(const QStringList& lineas)
{
    TiposVisibles t;
    bool visibles = false;
    for (const QString& linea : lineas) {
        if (!visibles) {
            visibles = linea.toUpper().contains(QLatin1String("[TIPOS VISIBLES]"));
            continue;
        }
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        t.codigos << linea.left(igual).trimmed();
        t.descripciones << linea.mid(igual + 1).trimmed();
    }
    return t;
}

bool AltaMasiva::CargarTiposDocumento()
{
    const QString ruta = gstrFicheroTiposDoc.trimmed();
    QFile f(ruta);
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile() || !f.open(QIODevice::ReadOnly)) {
        MsgBox::Show(QStringLiteral("No se ha definido un ini para la comprobación de Tipos de Documento Validos"),
                     vb::vbOKOnly | vb::vbInformation, QStringLiteral("Validación de Tipos de Documento"));
        return false;
    }
    // A line ends at CR LF, CR or LF; the file is Windows-1252 text.
    const QString todo = CodePage::deWindows1252(f.readAll());
    const QStringList lineas = todo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    m_tipos = LeerTiposVisibles(lineas);
    QStringList fams;
    for (const QString& c : m_tipos.codigos)
        fams << familia(c);
    m_familias = TiposDocumento::desdeLista(fams);
    return true;
}

QString AltaMasiva::strLineasTipos() const
{
    QString r;
    for (const QString& d : m_tipos.descripciones)
        r += d + QStringLiteral("\r\n");
    return r;
}

// Cells. -------------------------------------------------------------------------------------

void AltaMasiva::PonerEstado(int fila, int estado)
{
    // 1 valid "B", 2 switched off (no letter), 4 several holders "E", else "E" with picture 3.
    int imagen = 3;
    QString letra = QStringLiteral("E");
    if (estado == 1) {
        imagen = 1;
        letra = QStringLiteral("B");
    } else if (estado == 2) {
        imagen = 2;
        letra.clear();
    } else if (estado == 4) {
        imagen = 4;
    }
    m_spr->setCol(ColEstado);
    m_spr->setRow(fila);
    m_spr->setTypePictPicture(imagen);
    if (estado != 2)
        poner(ColEstadoLinea, fila, letra);
}

namespace {

QString textoCuenta(const QVariant& cuenta)
{
    const QString c = Valor::EsNulo(cuenta) ? QString() : Valor::Texto(cuenta).trimmed();
    return c.isEmpty() ? QString() : TextoCuenta::conPuntos(c);
}

/// The due date as shown; null when the value is no date.
QString textoFecha(const QVariant& fecha)
{
    const QDate d = Valor::EsNulo(fecha) ? QDate() : QDate::fromString(Valor::Texto(fecha).left(10), Qt::ISODate);
    return d.isValid() ? FormatoPantalla::fecha(d) : QString();
}

/// The shown text of a stored one, worked out once per different text.
template <typename Formato>
QString recordado(QHash<QString, QString>& hechos, const QVariant& valor, Formato formato)
{
    if (Valor::EsNulo(valor))
        return formato(valor);
    const QString clave = Valor::Texto(valor);
    auto i = hechos.constFind(clave);
    if (i == hechos.constEnd())
        i = hechos.insert(clave, formato(valor));
    return *i;
}

} // namespace

void AltaMasiva::EscribirCuenta(int fila, const QVariant& cuenta)
{
    poner(ColCuenta, fila, textoCuenta(cuenta));
}

void AltaMasiva::EscribirImporte(int fila, const QVariant& importe)
{
    poner(ColImporte, fila, FormatoPantalla::importeDeValor(importe));
}

void AltaMasiva::EscribirFecha(int fila, const QVariant& fecha)
{
    const QString t = textoFecha(fecha);
    if (!t.isNull())
        poner(ColFechaVto, fila, t);
}

void AltaMasiva::EscribirTipoPagare(int fila, const QVariant& indicador)
{
    const QString v = Valor::EsNulo(indicador) ? QString() : Valor::Texto(indicador).trimmed().toUpper();
    if (v.isEmpty())
        poner(ColTipoPagare, fila, QString());
    else if (v == QLatin1String("N"))
        poner(ColTipoPagare, fila, kAlPortador);
    else if (v == QLatin1String("S"))
        poner(ColTipoPagare, fila, kOtros);
}

void AltaMasiva::BloquearCeldas(int fila, int col, int fila2, int col2, bool bloquear)
{
    m_spr->setCol(col);
    m_spr->setRow(fila);
    m_spr->setCol2(col2);
    m_spr->setRow2(fila2);
    m_spr->setBlockMode(true);
    m_spr->setLock(bloquear);
    m_spr->setBlockMode(false);
    m_spr->setEditModeReplace(bloquear);
}

void AltaMasiva::CeldaEdicionCentrada(int fila)
{
    const QString t = texto(ColCodDoc, fila);
    m_spr->setCol(ColCodDoc);
    m_spr->setRow(fila);
    m_spr->setCellType(CellType::Edit);
    m_spr->setTypeMaxEditLen(4);
    m_spr->setTypeHAlign(HAlign::Center);
    poner(ColCodDoc, fila, t);
}

void AltaMasiva::CeldaTextoFijo(int fila, int col)
{
    const QString t = texto(col, fila);
    m_spr->setCol(col);
    m_spr->setRow(fila);
    m_spr->setCellType(CellType::StaticText);
    poner(col, fila, t);
}

void AltaMasiva::PrepararTipoPagare(int fila)
{
    const QString codigo = texto(ColCodDoc, fila);
    if (codigo.size() <= 1)
        return;
    const QString fam = familia(codigo);
    if (fam == QLatin1String("77"))
        return;
    const QString t = texto(ColTipoPagare, fila);
    m_spr->setCol(ColTipoPagare);
    m_spr->setRow(fila);
    if (esPagareConEleccion(fam)) {
        m_spr->setCellType(CellType::ComboBox);
        m_spr->setTypeComboBoxList(kAlPortador + QLatin1Char('\t') + kOtros);
        m_spr->setTypeComboBoxEditable(false);
        poner(ColTipoPagare, fila, t);
    } else {
        m_spr->setCellType(CellType::StaticText);
        poner(ColTipoPagare, fila, fam == QLatin1String("90") ? kAlPortador : QString());
    }
}

void AltaMasiva::FormatoFecha(int fila)
{
    m_spr->setCol(ColFechaVto);
    m_spr->setRow(fila);
    if (gstrFormatoFecha == QLatin1String("mm/dd/yyyy"))
        m_spr->setTypeDateFormat(DateFormat::MMDDYY);
    else if (gstrFormatoFecha == QLatin1String("dd/mm/yyyy"))
        m_spr->setTypeDateFormat(DateFormat::DDMMYY);
    if (!gstrSeparadorFecha.isEmpty())
        m_spr->setTypeDateSeparator(gstrSeparadorFecha.at(0));
}

// The bag. -----------------------------------------------------------------------------------

void AltaMasiva::CargarTalonesSR()
{
    const double bolsa = gstrIdRemesaSR.trimmed().toDouble();
    CTalonesCtrl talones;
    Recordset rs = talones.GetTalonesRemesaSR(bolsa);
    // The rows' look-ups are read for the whole bag at once, while the bag's
    // pages are still in the cache: the image rows' pages that follow push
    // them out.
    ConsultasBolsa consultas(bolsa);
    const QSet<qint64> conImagenes = CTalonesDB().IdsConImagenes(bolsa);
    // A bag's documents share few accounts and due dates: each is shown
    // from one text worked out once.
    QHash<QString, QString> cuentas;
    QHash<QString, QString> fechas;
    const bool redibujar = m_spr->ReDraw();
    m_spr->setReDraw(false);
    // The rows are added at once: the grid grows once, not per row.
    int fila = m_spr->MaxRows();
    if (!rs.isNull())
        m_spr->setMaxRows(fila + int(rs.RecordCount()));
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
        ++fila;
        const qint64 id = rs.value(QStringLiteral("CodTalon")).toLongLong();
        poner(ColIdTalon, fila, QString::number(id));
        const QVariant estado = rs.value(QStringLiteral("estado"));
        PonerEstado(fila, Valor::EsNulo(estado) ? 3 : estado.toInt());
        if (!Valor::EsNulo(estado))
            consultas.anotarEstado(id, qint16(estado.toInt()));
        poner(ColCuenta, fila, recordado(cuentas, rs.value(QStringLiteral("CuentaCli")), textoCuenta));
        EscribirImporte(fila, rs.value(QStringLiteral("importe")));
        const auto campo = [&rs](const QString& alias) {
            const QVariant v = rs.value(alias);
            if (Valor::EsNulo(v))
                return QString();
            const QString t = Valor::Texto(v);
            return t.trimmed().isEmpty() ? QString() : t;
        };
        poner(ColNumDoc, fila, campo(QStringLiteral("NumDoc")));
        poner(ColDCNumDoc, fila, campo(QStringLiteral("DCNumDoc")));
        poner(ColCodDoc, fila, campo(QStringLiteral("CodDoc")));
        poner(ColDCCodDoc, fila, campo(QStringLiteral("DCCodDoc")));
        const QString fecha = recordado(fechas, rs.value(QStringLiteral("Fecha")), textoFecha);
        if (!fecha.isNull())
            poner(ColFechaVto, fila, fecha);
        EscribirTipoPagare(fila, rs.value(QStringLiteral("IndCobroTimbre")));
        const QString codCliente = campo(QStringLiteral("CodCliente"));
        if (!codCliente.isEmpty()) {
            poner(ColCliente, fila, codCliente);
            poner(ColNombre, fila, campo(QStringLiteral("Cliente")));
            consultas.anotarCliente(codCliente);
        }
        if (conImagenes.contains(id))
            MarcarConImagenes(fila);
        else
            MarcarSinImagenes(fila);
        FilaValidacionSpread f(m_spr, fila);
        if (talones.ValidarTalon(f, m_familias, true, false, true, &consultas)
            && texto(ColEstadoLinea, fila) == QLatin1String("E") && id > 0) {
            PonerEstado(fila, 1);
            talones.UpdateEstadoTalon(1, double(id));
            consultas.cambiarEstado(id, 1);
        }
    }
    m_spr->setReDraw(redibujar);
    // The window shows the first row at once.
    ConfirmarImagenes(1);
}

void AltaMasiva::MarcarConImagenes(int fila)
{
    poner(ColImagen, fila, QStringLiteral("S"));
    BloquearCeldas(fila, 1, fila, 2, true);
    BloquearCeldas(fila, ColImporte, fila, ColImporte, false);
    if (texto(ColCuenta, fila).trimmed().isEmpty())
        BloquearCeldas(fila, 1, fila, 2, false);
    BloquearCeldas(fila, ColNumDoc, fila, ColNumDoc, true);
    if (texto(ColNumDoc, fila).trimmed().isEmpty())
        BloquearCeldas(fila, ColNumDoc, fila, ColNumDoc, false);
}

void AltaMasiva::MarcarSinImagenes(int fila)
{
    poner(ColImagen, fila, QStringLiteral("N"));
    poner(ColManual, fila, QStringLiteral("S"));
    BloquearCeldas(fila, 1, fila, 1, true);
    BloquearCeldas(fila, 2, fila, ColCliente, false);
}

void AltaMasiva::ConfirmarImagenes(int fila)
{
    // The load judges a row by its image row's header alone (reading the
    // sizes would read every image); the row the clerk is on is judged by
    // the document's images test itself.
    if (fila < 1 || fila > m_spr->MaxRows())
        return;
    const QString marca = texto(ColImagen, fila);
    const double id = IdFila(fila);
    if (id <= 0 || (marca != QLatin1String("S") && marca != QLatin1String("N")))
        return;
    const bool conImagenes = ImagenesDocumento::blnTieneImagen(id);
    if (conImagenes == (marca == QLatin1String("S")))
        return;
    BloquearCeldas(fila, 1, fila, ColCliente, false);
    if (conImagenes) {
        poner(ColManual, fila, QString());
        MarcarConImagenes(fila);
    } else {
        MarcarSinImagenes(fila);
    }
}

void AltaMasiva::RecargarTalonSR(double id, int fila)
{
    if (id == 0 || fila < 1 || fila > m_spr->MaxRows())
        return;
    Recordset rs = CTalonesCtrl().GetTalonRemesaSR(id);
    if (rs.isNull() || rs.Eof())
        return;
    const auto campo = [&rs](const char* alias) {
        const QVariant v = rs.value(QString::fromLatin1(alias));
        return Valor::EsNulo(v) || Valor::Texto(v).trimmed().isEmpty() ? QString() : Valor::Texto(v);
    };
    poner(ColIdTalon, fila, Globals::strIdTalon(id));
    const QVariant estado = rs.value(QStringLiteral("Estado"));
    const int e = Valor::EsNulo(estado) ? 3 : estado.toInt();
    PonerEstado(fila, e);
    if (e == 1)
        poner(ColIncidencias, fila, QString());
    EscribirCuenta(fila, rs.value(QStringLiteral("CuentaCli")));
    EscribirImporte(fila, rs.value(QStringLiteral("Importe")));
    poner(ColNumDoc, fila, campo("NumDoc"));
    poner(ColDCNumDoc, fila, campo("ChkDoc"));
    poner(ColCodDoc, fila, campo("CodDoc"));
    poner(ColDCCodDoc, fila, campo("CCDoc"));
    const QString fecha = campo("FechaVto");
    if (fecha.isEmpty()) {
        poner(ColFechaVto, fila, QString());
    } else {
        FormatoFecha(fila);
        EscribirFecha(fila, fecha);
    }
    EscribirTipoPagare(fila, rs.value(QStringLiteral("CobroTimbre")));
    poner(ColCliente, fila, campo("CodCliente"));
    poner(ColModificada, fila, QString());
}

bool AltaMasiva::blnLineaVacia(int fila) const
{
    for (int col = 0; col <= ColCliente; ++col) {
        if (col == ColFechaVto)
            continue;
        const QString t = texto(col, fila).trimmed();
        if (col == ColImporte) {
            if (t.isEmpty())
                continue;
            const std::optional<Importe> importe = FormatoPantalla::leerImporte(t);
            if (!importe || importe->centimos() > 0)
                return false;
            continue;
        }
        if (!t.isEmpty())
            return false;
    }
    return true;
}

bool AltaMasiva::ValidarFila(int fila, bool selColumn, bool validarCtanCltes)
{
    FilaValidacionSpread f(m_spr, fila);
    return CTalonesCtrl().ValidarTalon(f, m_familias, true, selColumn, validarCtanCltes);
}

// Leaving a cell. ---------------------------------------------------------------------------

void AltaMasiva::BuscarClienteCuenta(int fila)
{
    const QString cuenta = TextoCuenta::sinSeparadores(texto(ColCuenta, fila));
    const QList<CClientesCtrl::TitularCuenta> titulares = CClientesCtrl().ClientesCuenta(cuenta, false);
    if (titulares.isEmpty())
        return;
    const QString codigo = texto(ColCliente, fila);
    CClientesDB clientes;
    if (codigo.isEmpty()
        || (clientes.blnExisteCliente(codigo) && !clientes.blnExisteCuentaCliente(codigo, cuenta))) {
        poner(ColCliente, fila, titulares.first().codigo);
        poner(ColNombre, fila, titulares.first().nombre);
    }
}

void AltaMasiva::SalirCeldaCodigo(int fila)
{
    PrepararTipoPagare(fila);
    CeldaEdicionCentrada(fila);
    const QString codigo = texto(ColCodDoc, fila);
    if (codigo.size() <= 1)
        return;
    const QString fam = familia(codigo);
    if (esPagareConEleccion(fam)) {
        BloquearCeldas(fila, ColFechaVto, fila, ColTipoPagare, false);
    } else if (fam == QLatin1String("90")) {
        if (texto(ColFechaVto, fila).trimmed().isEmpty())
            FormatoFecha(fila);
        BloquearCeldas(fila, ColFechaVto, fila, ColFechaVto, false);
    } else {
        if (texto(ColFechaVto, fila).trimmed().isEmpty()) {
            FormatoFecha(fila);
            poner(ColFechaVto, fila, FormatoPantalla::fecha(Reloj::hoy()));
            poner(ColTipoPagare, fila, QString());
        }
        BloquearCeldas(fila, ColTipoPagare, fila, ColTipoPagare, true);
    }
}

bool AltaMasiva::ComprobarMarca(int fila, bool selColumn, bool validarCtanCltes, Pasos& p)
{
    FilaValidacionSpread f(m_spr, fila);
    CTalonesCtrl talones;
    // The check moves the active cell at once; the window makes the move
    // stand once the grid has finished its own.
    const int colAntes = m_spr->ActiveCol();
    const int filaAntes = m_spr->ActiveRow();
    const bool pasa = talones.ValidarTalon(f, m_familias, true, selColumn, validarCtanCltes);
    if (selColumn && (m_spr->ActiveCol() != colAntes || m_spr->ActiveRow() != filaAntes)) {
        p.activarCol = m_spr->ActiveCol();
        p.activarFila = m_spr->ActiveRow();
    }
    // A row still holding changes the database does not have is shown good
    // only once they are stored: its save sets its state.
    const double id = IdFila(fila);
    if (pasa && id > 0 && texto(ColModificada, fila) != QLatin1String("S")) {
        PonerEstado(fila, 1);
        talones.UpdateEstadoTalon(1, id);
    }
    return pasa;
}

AltaMasiva::Pasos AltaMasiva::ProcesarCambioCelda(int col, int row, int newCol, int newRow, bool mantenidos)
{
    Pasos p;
    const bool interrumpida = m_filaInterrumpida > 0 && row == m_filaInterrumpida && col == m_colInterrumpida;
    if (interrumpida)
        m_filaInterrumpida = m_colInterrumpida = 0;
    // 1.
    if (row < 0)
        return p;
    if (row == 0) {
        p.vaciarIncidencias = true;
        return p;
    }
    const bool filaValida = row <= m_spr->MaxRows();
    const bool entradaValida = newRow >= 1 && newRow <= m_spr->MaxRows();
    // 2. The cell left and the cells entered.
    if (filaValida) {
        if (col == ColCuenta)
            BuscarClienteCuenta(row);
        if (col == ColNumDoc) {
            const QString n = texto(ColNumDoc, row).trimmed();
            if (!n.isEmpty() && n.size() < 7) {
                bool ok = false;
                const qint64 v = n.toLongLong(&ok);
                if (ok)
                    poner(ColNumDoc, row, QStringLiteral("%1").arg(v, 7, 10, QLatin1Char('0')));
            }
        }
    }
    if (newCol == ColTipoPagare) {
        if (filaValida && col == ColCodDoc)
            CeldaEdicionCentrada(row);
        if (filaValida && col == ColTipoPagare)
            CeldaTextoFijo(row, ColTipoPagare);
        if (entradaValida)
            PrepararTipoPagare(newRow);
    } else if (newCol == ColCodDoc) {
        if (filaValida)
            CeldaEdicionCentrada(row);
    } else {
        if (filaValida) {
            if (col == ColTipoPagare) {
                CeldaTextoFijo(row, ColTipoPagare);
            } else if (col == ColCodDoc) {
                SalirCeldaCodigo(row);
            } else if (col == ColCliente) {
                const QString nombre = CClientesCtrl().GetNombreCliente(texto(ColCliente, row).trimmed());
                if (!nombre.trimmed().isEmpty())
                    poner(ColNombre, row, nombre);
            } else if (col == ColNombre) {
                if (!texto(ColNombre, row).trimmed().isEmpty()) {
                    poner(ColCliente, row, CClientesCtrl().GetIdCliente(texto(ColNombre, row)));
                } else {
                    const QString cuenta = TextoCuenta::sinSeparadores(texto(ColCuenta, row));
                    const QList<CClientesCtrl::TitularCuenta> titulares = CClientesCtrl().ClientesCuenta(cuenta, false);
                    if (titulares.isEmpty()) {
                        poner(ColCliente, row, kGenerico);
                    } else {
                        poner(ColCliente, row, titulares.first().codigo);
                        poner(ColNombre, row, titulares.first().nombre);
                    }
                }
            }
            if (texto(ColImporte, row).trimmed().isEmpty())
                poner(ColImporte, row, FormatoPantalla::importeEuros(0));
            // The choice list lives only while its cell is entered.
            CeldaTextoFijo(row, ColTipoPagare);
        }
    }

    // 3. An edited row, the cursor staying in it.
    if (mblnFilaModificada && filaValida) {
        if (col != newCol && row == newRow) {
            if (IdFila(row) > 0 && texto(ColEstadoLinea, row) == QLatin1String("E"))
                ComprobarMarca(row, false, !mblnClienteModificado, p);
            if (col == ColCodDoc)
                CeldaEdicionCentrada(row);
            const QString codigo = texto(ColCodDoc, row);
            if (codigo.size() > 1 && familia(codigo) == QLatin1String("90"))
                poner(ColTipoPagare, row, kAlPortador);
            // An empty row is never stored as a document.
            if (!blnLineaVacia(row)) {
                const Grabacion g = GrabarTalonSR(row, newRow, !mblnClienteModificado, false);
                if (g.hecha) {
                    // Read back by the id the save gave (a new row had none):
                    // the row is no longer pending, so nothing saves it again.
                    mdblIdTalonEdicion = g.id;
                    mlngFilaEdicion = row;
                    RecargarTalonSR(mdblIdTalonEdicion, mlngFilaEdicion);
                }
            }
        }
    } else if (filaValida && col != newCol && row == newRow && texto(ColModificada, row) == QLatin1String("S")
               && !texto(ColEstadoLinea, row).isEmpty()) {
        // The account, the amount and the due date wait for the row to be
        // left before they are stored, but a checked row's incidences
        // follow what it shows as soon as the clerk moves on within it.
        RevisarIncidencias(row);
    }
    mblnFilaModificada = false;

    // 4. A change of row.
    if (newRow != row && newRow >= 0 && filaValida) {
        if (texto(ColEstadoLinea, row) == QLatin1String("E"))
            ComprobarMarca(row, false, !mblnClienteModificado, p);
        if (entradaValida && texto(ColEstadoLinea, newRow) == QLatin1String("E")) {
            // The cursor goes to the first failing cell of the row entered.
            const int c = m_spr->ActiveCol(), r = m_spr->ActiveRow();
            m_spr->SetActiveCell(newCol > 0 ? newCol : 1, newRow);
            ComprobarMarca(newRow, true, true, p);
            if (p.activarCol == 0)
                m_spr->SetActiveCell(c, r);
        }
        if (col == ColCodDoc)
            CeldaEdicionCentrada(row);
        GuardarFilaDejada(row, newRow);
    } else if (interrumpida && filaValida) {
        // The edit a delivery or a box came over ends here: its row is
        // stored as if the cursor had left it.
        GuardarFilaDejada(row, 0);
    }
    // 5.
    if (newRow != row)
        mblnClienteModificado = false;
    // 6. The row entered.
    if (entradaValida) {
        mlngFilaActual = m_spr->ActiveRow();
        mlngFilaDestino = newRow;
        p.actualizarFila = true;
        if (newRow != row)
            ConfirmarImagenes(newRow);
        // A delivery's row is stored as read: kept values fill only cells
        // the clerk enters.
        if (mantenidos)
            LlevarMantenidos(newCol, newRow);
    }
    // The valid-codes panel stands under the code cell the move ends in.
    const int colFinal = p.activarCol > 0 ? p.activarCol : newCol;
    const int filaFinal = p.activarCol > 0 ? p.activarFila : newRow;
    if (colFinal == ColCodDoc && filaFinal >= 1 && filaFinal <= m_spr->MaxRows()) {
        p.panel = Pasos::Panel::Mostrar;
        p.filaPanel = filaFinal;
    } else {
        p.panel = Pasos::Panel::Ocultar;
    }
    p.quitarFilas = !m_fueraDeBolsa.isEmpty();
    return p;
}

void AltaMasiva::RevisarIncidencias(int fila)
{
    // Shown good only by the save that stores it; shown failing at once.
    if (!ValidarFila(fila, false, !mblnClienteModificado) && texto(ColEstadoLinea, fila) == QLatin1String("B"))
        PonerEstado(fila, 3);
}

void AltaMasiva::LlevarMantenidos(int col, int fila)
{
    if (col == ColFechaVto && blnMantenerFVto && !mstrFechaVtoMantenida.isEmpty()
        && texto(ColFechaVto, fila).trimmed().isEmpty()) {
        poner(ColFechaVto, fila, mstrFechaVtoMantenida);
        poner(ColModificada, fila, QStringLiteral("S"));
    } else if (col == ColImporte && blnMantenerImporte && mdblImporteMantenido != 0) {
        const std::optional<Importe> actual = FormatoPantalla::leerImporte(texto(ColImporte, fila));
        if (!actual || actual->centimos() == 0) {
            poner(ColImporte, fila, FormatoPantalla::importeEuros(mdblImporteMantenido));
            poner(ColModificada, fila, QStringLiteral("S"));
        }
    } else if (col == ColCuenta && blnMantenerNumCuenta && !mstrNumCuentaMantenida.isEmpty()
               && texto(ColCuenta, fila).trimmed().isEmpty()) {
        poner(ColCuenta, fila, mstrNumCuentaMantenida);
        poner(ColModificada, fila, QStringLiteral("S"));
    }
}

void AltaMasiva::GuardarFilaDejada(int fila, int filaDestino)
{
    const QString codigo = texto(ColCodDoc, fila);
    if (codigo.size() > 1 && familia(codigo) == QLatin1String("90"))
        poner(ColTipoPagare, fila, kAlPortador);
    const double id = IdFila(fila);
    if (blnLineaVacia(fila))
        return;
    if (id == 0) {
        if (GrabarTalonSR(fila, filaDestino, !mblnClienteModificado, false).hecha)
            poner(ColModificada, fila, QString());
    } else if (texto(ColModificada, fila) == QLatin1String("S")) {
        // A failed save keeps the row as typed and still pending.
        if (GrabarTalonSR(fila, filaDestino, true, false).hecha) {
            mdblIdTalonEdicion = id;
            mlngFilaEdicion = fila;
            RecargarTalonSR(mdblIdTalonEdicion, mlngFilaEdicion);
        }
    }
}

bool AltaMasiva::GuardarAntesDeVentana(Pasos& p)
{
    TerminarEdicion();
    const int fila = m_spr->ActiveRow();
    // A window over a row is the clerk's work on it.
    m_dejada.reset();
    TrabajoEnFila(fila);
    if (fila < 1 || fila > m_spr->MaxRows() || blnLineaVacia(fila))
        return true;
    if (IdFila(fila) != 0 && texto(ColModificada, fila) != QLatin1String("S"))
        return true;
    // The row is left as the cursor would leave it for another row.
    const int col = m_spr->ActiveCol() > 0 ? m_spr->ActiveCol() : ColCuenta;
    p = ProcesarCambioCelda(col, fila, ColCuenta, 0);
    const double id = IdFila(fila);
    return id > 0 && !m_fueraDeBolsa.contains(id) && texto(ColModificada, fila) != QLatin1String("S");
}

AltaMasiva::Vista AltaMasiva::vistaActual() const
{
    Vista v;
    v.col = m_spr->ActiveCol();
    v.fila = m_spr->ActiveRow();
    v.x = m_spr->horizontalHeader()->offset();
    v.y = m_spr->verticalHeader()->offset();
    // A row appended since (a delivery he did not follow) is another grid:
    // the cell a delivery left him on is then no longer where it left him.
    v.filas = m_spr->MaxRows();
    v.editando = m_spr->EditMode();
    if (v.fila >= 1 && v.fila <= m_spr->MaxRows())
        for (int c = 1; c <= NumColumnas; ++c)
            v.contenido << texto(c, v.fila);
    return v;
}

void AltaMasiva::CursorColocado()
{
    m_dejada = vistaActual();
    m_trabajoDejado = m_trabajo;
}

void AltaMasiva::TrabajoEnFila(int fila)
{
    ++m_trabajo;
    m_filasTrabajadas.insert(fila);
}

void AltaMasiva::FilaQuitada(int fila)
{
    QSet<int> quedan;
    for (const int f : std::as_const(m_filasTrabajadas))
        if (f != fila)
            quedan.insert(f > fila ? f - 1 : f);
    m_filasTrabajadas = quedan;
}

bool AltaMasiva::blnComoLaDejaron() const
{
    return m_dejada && *m_dejada == vistaActual() && m_trabajo == m_trabajoDejado;
}

bool AltaMasiva::blnSiguiendoLectora() const
{
    // A cell being typed in, or a button held down (a click or a drag on
    // its way), is the clerk at work.
    if (m_spr->EditMode() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    // The pointer moving over the cells is his aim: the rows stay still
    // under it until he clicks. One left still there for a moment watches.
    const bool apuntando = m_spr->PunteroApuntando(kMomentoQuieto);
    if (blnComoLaDejaron() && !apuntando)
        return true;
    // Put back on the account of the last row, a read one he has not worked
    // on, and shown. Rows scrolled with the cursor left where it was are
    // the clerk's view, never the reader's.
    const int ultima = m_spr->MaxRows();
    const int col = m_spr->ActiveCol();
    const int fila = m_spr->ActiveRow();
    const bool devuelto = !m_dejada || m_dejada->col != col || m_dejada->fila != fila;
    return ultima >= 1 && col == ColCuenta && fila == ultima && devuelto
           && texto(ColManual, ultima).trimmed() != QLatin1String("S") && !m_filasTrabajadas.contains(ultima)
           && m_spr->IsCellVisible(ColCuenta, ultima) && (!apuntando || m_spr->PunteroSobreCelda(ColCuenta, ultima));
}

void AltaMasiva::CeldaCambiada(int col, int row)
{
    if (row < 1 || row > m_spr->MaxRows())
        return;
    const QString t = texto(col, row);
    if (col == ColFechaVto) {
        mstrFechaVtoMantenida = blnMantenerFVto ? t : QString();
    } else if (col == ColImporte) {
        const std::optional<Importe> v = FormatoPantalla::leerImporte(t);
        mdblImporteMantenido = blnMantenerImporte && v ? v->euros() : 0;
    } else if (col == ColCuenta) {
        mstrNumCuentaMantenida = blnMantenerNumCuenta ? t : QString();
    } else {
        mblnFilaModificada = true;
        if (col == ColNombre || col == ColCliente)
            mblnClienteModificado = true;
    }
    poner(ColModificada, row, QStringLiteral("S"));
}

void AltaMasiva::TerminarEdicion()
{
    if (!m_spr->EditMode())
        return;
    const int col = m_spr->ActiveCol();
    const int fila = m_spr->ActiveRow();
    const QString antes = texto(col, fila);
    m_spr->setEditMode(false);
    if (texto(col, fila) != antes)
        CeldaCambiada(col, fila);
}

void AltaMasiva::InterrumpirEdicion()
{
    if (!m_spr->EditMode())
        return;
    m_colInterrumpida = m_spr->ActiveCol();
    m_filaInterrumpida = m_spr->ActiveRow();
}

AltaMasiva::Pasos AltaMasiva::EdicionTerminada(int col, int row)
{
    Pasos p;
    if (m_filaInterrumpida == 0 || col != m_colInterrumpida || row != m_filaInterrumpida)
        return p;
    m_filaInterrumpida = m_colInterrumpida = 0;
    if (row < 1 || row > m_spr->MaxRows())
        return p;
    GuardarFilaDejada(row, 0);
    p.actualizarFila = true;
    p.quitarFilas = !m_fueraDeBolsa.isEmpty();
    return p;
}

AltaMasiva::Pasos AltaMasiva::GuardarPendiente()
{
    Pasos p;
    const int filas = m_spr->MaxRows();
    if (filas == 0)
        return p;
    const int col = m_spr->ActiveCol() > 0 ? m_spr->ActiveCol() : ColCuenta;
    const int activa = m_spr->ActiveRow();
    // The active row is left as the cursor would leave it upward; the rows
    // above are not entered by the clerk, so no kept value goes into them.
    if (activa >= 1 && activa <= filas)
        p = ProcesarCambioCelda(col, activa, col, activa - 1, false);
    // A last row never stored is stored too.
    if (filas != activa && IdFila(filas) == 0)
        p = ProcesarCambioCelda(col, filas, col, filas - 1, false);
    // So is any other row still marked changed: a change the cursor left
    // behind without a save (a move made by code) is never lost.
    for (int f = 1; f <= m_spr->MaxRows(); ++f)
        if (f != activa && texto(ColModificada, f) == QLatin1String("S") && !blnLineaVacia(f))
            p = ProcesarCambioCelda(col, f, col, f - 1, false);
    return p;
}

// Saving a row. ---------------------------------------------------------------------------

namespace {

/// Raised inside a save whose document left the bag.
struct FueraDeBolsa {};

} // namespace

void AltaMasiva::AvisarFueraDeBolsa(int fila, bool borrado)
{
    poner(ColModificada, fila, QString());
    m_fueraDeBolsa << IdFila(fila);
    MsgBox::Show(QStringLiteral("El documento ") + texto(ColCuenta, fila).left(4) + QChar(0x00B7) + texto(ColNumDoc, fila)
                     + QStringLiteral(" ya no está en la bolsa: otro puesto lo ha remesado o borrado.\r\n")
                     + (borrado ? QStringLiteral("No se ha borrado") : QStringLiteral("No se han guardado los cambios"))
                     + QStringLiteral(" y se quita de la lista."),
                 vb::vbOKOnly | vb::vbExclamation, strTitulo());
}

bool AltaMasiva::QuitarFilasFueraDeBolsa()
{
    bool alguna = false;
    for (int f = m_spr->MaxRows(); f >= 1 && !m_fueraDeBolsa.isEmpty(); --f) {
        if (m_fueraDeBolsa.contains(IdFila(f))) {
            m_spr->DeleteRows(f, 1);
            FilaQuitada(f);
            alguna = true;
        }
    }
    m_fueraDeBolsa.clear();
    const int filas = m_spr->MaxRows();
    if (alguna) {
        m_filaInterrumpida = m_colInterrumpida = 0;
        mlngFilaActual = filas > 0 ? qBound(1, m_spr->ActiveRow(), filas) : 0;
        mlngFilaDestino = mlngFilaActual;
    }
    return alguna;
}

AltaMasiva::Grabacion AltaMasiva::GrabarTalonSR(int fila, int filaDestino, bool validarCtanCltes, bool sinDatos)
{
    Grabacion g;
    const double bolsa = gstrIdRemesaSR.trimmed().toDouble();
    try {
        // A stored document is changed only while it is in the bag: before
        // any question, and again under the write lock.
        if (IdFila(fila) != 0 && !CTalonesCtrl().blnTalonEnRemesa(IdFila(fila), bolsa))
            throw FueraDeBolsa{};
        // The read's scans keep the names it brought, whatever the checks
        // below do to the cells.
        const NombreEscaneos escaneos = nombreEscaneos(fila);
        // 1, 2.
        const QString textoCuenta = texto(ColCuenta, fila);
        const QString entidad = textoCuenta.mid(0, 4);
        const QString oficina = textoCuenta.mid(5, 4);
        const QString dc = textoCuenta.mid(10, 2);
        const QString numero = textoCuenta.mid(13, 10);
        const QString codigoFila = texto(ColCliente, fila);
        // 3. A bad account is stored without one.
        bool sinCuenta = false;
        if (!sinDatos) {
            QString aviso;
            if (textoCuenta.isEmpty() || textoCuenta.trimmed().size() < 23)
                aviso = QStringLiteral("La Cuenta no es correcta, el documento ha sido grabado sin ninguna cuenta "
                                       "asociada.");
            else if (Globals::strDigitosControl(entidad + oficina, numero) != dc)
                aviso = QStringLiteral("El DC de la Cuenta no es correcto, el documento ha sido grabado sin ninguna "
                                       "cuenta asociada.");
            if (!aviso.isEmpty()) {
                MsgBox::Show(aviso, vb::vbOKOnly | vb::vbExclamation, strTitulo());
                poner(ColCuenta, fila, QString());
                poner(ColCliente, fila, QString());
                sinCuenta = true;
            }
        }
        const QString ccc = sinCuenta ? QString() : entidad + oficina + dc + numero;
        // 4.
        Coleccion col;
        const double id = IdFila(fila);
        col.Add(id, QStringLiteral("IdTalon"));
        col.Add(gstrIdRemesaSR.trimmed().toDouble(), QStringLiteral("IdRemesa"));
        col.Add(ccc.trimmed().isEmpty() ? QString() : ccc, QStringLiteral("CCC"));
        const QString codigo = texto(ColCodDoc, fila);
        col.Add(codigo, QStringLiteral("CodDoc"));
        col.Add(texto(ColDCCodDoc, fila), QStringLiteral("ChkCodDoc"));
        const QString fecha = texto(ColFechaVto, fila);
        col.Add(fecha.size() == 10 ? fecha : QString(), QStringLiteral("FechaVto"));
        QString timbre;
        const QString fam = familia(codigo);
        if (fam != QLatin1String("77") && (esPagareConEleccion(fam) || fam == QLatin1String("90"))) {
            const QString tipo = texto(ColTipoPagare, fila).trimmed().toUpper();
            // Code 90 has no choice: an empty cell is its fixed "Al portador".
            if (tipo.isEmpty()) {
                poner(ColTipoPagare, fila, kAlPortador);
                timbre = QStringLiteral("N");
            } else if (tipo == QLatin1String("AL PORTADOR")) {
                timbre = QStringLiteral("N");
            } else if (tipo == QLatin1String("OTROS")) {
                timbre = QStringLiteral("S");
            }
        }
        col.Add(timbre, QStringLiteral("CobroTimbre"));
        const std::optional<Importe> importe = FormatoPantalla::leerImporte(texto(ColImporte, fila));
        const Regional r = Regional::actual();
        col.Add(FormatoPantalla::numero(importe ? importe->euros() : 0.0, 2, r.separadorDecimal, QChar()),
                QStringLiteral("Importe"));
        col.Add(QString(), QStringLiteral("RefTal"));
        col.Add(texto(ColNumDoc, fila), QStringLiteral("NumDoc"));
        col.Add(texto(ColDCNumDoc, fila), QStringLiteral("ChkNumDoc"));
        // 5. The customer.
        QString cliente;
        QString nombre;
        bool conNombre = false;
        QString codigoDeFila = codigoFila;
        if (sinCuenta) {
            cliente = kGenerico;
        } else {
            const QList<CClientesCtrl::TitularCuenta> titulares = CClientesCtrl().ClientesCuenta(ccc, true);
            const QString nombreFila = texto(ColNombre, fila);
            if (!nombreFila.trimmed().isEmpty() && !codigoFila.isEmpty()) {
                cliente = codigoFila;
                nombre = nombreFila;
                conNombre = true;
            } else if (!titulares.isEmpty() && !titulares.first().codigo.isEmpty()) {
                cliente = titulares.first().codigo;
                nombre = titulares.first().nombre;
                conNombre = true;
                codigoDeFila = cliente;
            } else {
                cliente = kGenerico;
            }
        }
        // 6.
        if (!sinCuenta)
            col.Add(Globals::strDigitosIBAN(ccc), QStringLiteral("IBAN"));
        // 7. The final code.
        if (!codigoDeFila.isEmpty() && codigoDeFila != kGenerico && codigoDeFila != cliente) {
            cliente = codigoDeFila;
        } else if (sinCuenta) {
            poner(ColCliente, fila, QString());
        } else {
            poner(ColCliente, fila, cliente);
            poner(ColNombre, fila, nombre);
        }
        col.Add(cliente, QStringLiteral("Cliente"));
        // Without a chosen name the store names a new customer by its code
        // (an account nobody holds goes to "GENERICO"): the key must be there.
        col.Add(conNombre ? nombre : QString(), QStringLiteral("NombreCliente"));
        // 8.
        const bool varios = !sinCuenta && CClientesCtrl().blnVariosClientesCuenta(ccc);
        // 9. The check and the state.
        CTalonesCtrl talones;
        FilaValidacionSpread f(m_spr, fila);
        int estado = 1;
        if (!talones.ValidarTalon(f, m_familias, true, fila == filaDestino, validarCtanCltes)) {
            if (id != 0 && talones.GetEstadoTalon(id) == 1)
                estado = 3;
            else if (cliente == kGenerico && varios)
                estado = 4;
            else
                estado = 3;
        }
        PonerEstado(fila, estado);
        col.Add(estado, QStringLiteral("Estado"));
        // 10 to 13: the document, its image name and its scans are stored
        // whole or not at all; the files are tidied only after the commit.
        const bool manual = texto(ColManual, fila).trimmed() == QLatin1String("S");
        const bool conImagenes = !manual && texto(ColImagen, fila).isEmpty();
        const QString entidadFila = escaneos.entidad;
        const QString numeroFila = escaneos.numero;
        const bool nombrar = estado != 3 && !entidadFila.trimmed().isEmpty() && !numeroFila.trimmed().isEmpty();
        const int fallo = lecturaFallida(fila) > 0 ? lecturaFallida(fila) : (sinDatos ? mintIdErr : 0);
        double guardado = 0;
        ImagenesDocumento::Escaneos usados;
        bool imagenesGrabadas = false;
        std::optional<Failure> falloImagenes;
        {
            TransaccionBD t;
            if (id != 0 && !talones.blnTalonEnRemesa(id, bolsa))
                throw FueraDeBolsa{};
            // A row without an account (a failed read) links no customer account.
            guardado = talones.GrabarTalonAUTO(col, !sinCuenta && !ccc.trimmed().isEmpty());
            if (guardado == 0)
                throw Failure(ErrNum::InvalidCall, QStringLiteral("AltaMasiva.GrabarTalonSR"), LoadResString(11440));
            // 11.
            if (nombrar)
                talones.UpdateNameImgTalon(guardado, entidadFila, numeroFila);
            // 13.1 The image row goes with the document, or alone not at
            // all: the document is kept and its images tried again.
            if (conImagenes && guardado > 0) {
                TransaccionBD imagenes;
                try {
                    // Scan names are built only from a 4-digit entity and a
                    // 7-digit number: any other row is stored without images.
                    if (fallo > 0 || sinDatos
                        || ImagenesDocumento::blnClaveEscaneo(entidadFila.trimmed() + numeroFila.trimmed()))
                        usados = GrabarImagen(fila, guardado, sinDatos);
                    imagenes.commit();
                    imagenesGrabadas = true;
                } catch (const Failure& e) {
                    imagenes.rollback();
                    falloImagenes = e;
                }
            }
            t.commit();
        }
        // 12. The row knows its document before any box of the upkeep: a
        // window closed under one finds it stored.
        poner(ColIdTalon, fila, Globals::strIdTalon(guardado));
        // 11. The picture of a failed read takes its final name.
        if (nombrar && !mstrDirImg.isEmpty() && QDir(mstrDirImg).exists())
            Globals::blnRenombrarImagenAnverso(mstrDirImg, entidadFila, numeroFila, guardado);
        // 13.2, 13.3
        if (imagenesGrabadas) {
            if (ImagenesDocumento::blnTieneImagen(guardado)) {
                poner(ColImagen, fila, QStringLiteral("S"));
                BloquearCeldas(fila, ColEstado, fila, ColCuenta, true);
                BloquearCeldas(fila, ColImporte, fila, ColImporte, false);
                if (texto(ColCuenta, fila).trimmed().isEmpty())
                    BloquearCeldas(fila, ColEstado, fila, ColCuenta, false);
                BloquearCeldas(fila, ColNumDoc, fila, ColNumDoc, true);
                if (numeroFila.trimmed().isEmpty())
                    BloquearCeldas(fila, ColNumDoc, fila, ColNumDoc, false);
                BloquearCeldas(fila, ColDCNumDoc, fila, ColCliente, false);
            } else {
                poner(ColImagen, fila, QStringLiteral("N"));
                poner(ColManual, fila, QStringLiteral("S"));
                BloquearCeldas(fila, ColEstado, fila, ColEstado, true);
                BloquearCeldas(fila, ColCuenta, fila, ColCliente, false);
            }
            ImagenesDocumento::TrasGrabarImagenCaptura(guardado, mstrDirImg, entidadFila, numeroFila, fallo, usados);
        }
        g.hecha = true;
        g.id = guardado;
        g.estado = estado;
        if (falloImagenes) {
            // The row stays pending: its next save tries the images again.
            poner(ColModificada, fila, QStringLiteral("S"));
            MsgBox::Show(QStringLiteral("GrabarTalonSR() Error %1: %2")
                             .arg(falloImagenes->number())
                             .arg(falloImagenes->description()),
                         vb::vbOKOnly | vb::vbExclamation, strTitulo());
        }
    } catch (const FueraDeBolsa&) {
        g.fueraDeBolsa = true;
        AvisarFueraDeBolsa(fila, false);
    } catch (const Failure& f) {
        // Nothing of the row was stored: it stays pending, its scans kept,
        // and what it shows is never shown as stored.
        poner(ColModificada, fila, QStringLiteral("S"));
        PonerEstado(fila, 3);
        MsgBox::Show(QStringLiteral("GrabarTalonSR() Error %1: %2").arg(f.number()).arg(f.description()),
                     vb::vbOKOnly | vb::vbExclamation, strTitulo());
    }
    return g;
}

ImagenesDocumento::Escaneos AltaMasiva::GrabarImagen(int fila, double id, bool sinDatos)
{
    const int propia = lecturaFallida(fila);
    const int fallo = propia > 0 ? propia : (sinDatos ? mintIdErr : 0);
    if (sinDatos && fallo <= 0)
        throw Failure(ErrNum::FileNotFound, QStringLiteral("GrabarImagen"),
                      QStringLiteral("No se han encontrado las imágenes de la lectura fallida."));
    const NombreEscaneos escaneos = nombreEscaneos(fila);
    return ImagenesDocumento::GrabarImagenCaptura(id, mstrDirImg, escaneos.entidad, escaneos.numero, fallo);
}

// Reader files. ---------------------------------------------------------------------------------

void AltaMasiva::fijarLecturaFallida(int fila, int n)
{
    poner(ColLecturaFallida, fila, n > 0 ? QString::number(n) : QString());
}

int AltaMasiva::lecturaFallida(int fila) const
{
    return texto(ColLecturaFallida, fila).trimmed().toInt();
}

void AltaMasiva::fijarLectura(int fila, const Coleccion& datos)
{
    m_lecturas.insert(++m_ultimaLectura, datos);
    poner(ColLectura, fila, QString::number(m_ultimaLectura));
}

Coleccion AltaMasiva::lectura(int fila) const
{
    if (fila < 1 || fila > m_spr->MaxRows())
        return Coleccion();
    return m_lecturas.value(texto(ColLectura, fila).trimmed().toInt());
}

AltaMasiva::NombreEscaneos AltaMasiva::nombreEscaneos(int fila) const
{
    const Coleccion leida = lectura(fila);
    if (!leida.isEmpty() && !DatosLectura::blnFallida(leida))
        return {DatosLectura::strCampo(leida, QStringLiteral("Entidad")),
                DatosLectura::strCampo(leida, QStringLiteral("NumDoc"))};
    return {texto(ColCuenta, fila).left(4), texto(ColNumDoc, fila)};
}

QStringList AltaMasiva::BorrarImagenTalonDisco(double id, int fila, const QString& carpeta, bool blnLectora,
                                               bool sinDatos) const
{
    QStringList borrados;
    const ImagenesDocumento imagenes(id);
    if (!imagenes.blnExisteFila())
        return borrados;
    // Images are shown from memory: no display copy was written.
    const int propia = fila >= 1 && fila <= m_spr->MaxRows() ? lecturaFallida(fila) : 0;
    QStringList nombres;
    if (propia > 0 || sinDatos) {
        const QString n = QString::number(propia > 0 ? propia : mintIdErr);
        nombres << QStringLiteral("ERRANV") + n + QStringLiteral(".TIF") << QStringLiteral("ERRREV") + n + QStringLiteral(".TIF")
                << QStringLiteral("ERRANV") + n + QStringLiteral(".JPG");
    } else if (blnLectora) {
        const QString nombre = imagenes.strNombreImg();
        if (!ImagenesDocumento::blnNombreAceptable(nombre))
            return borrados;
        const QString extra = nombre.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".TIF");
        nombres << QStringLiteral("ANV") + nombre + extra << QStringLiteral("REV") + nombre + extra;
    }
    for (const QString& n : nombres) {
        const QString ruta = entradaExacta(carpeta, n);
        if (!ruta.isEmpty() && QFile::remove(ruta))
            borrados << QFileInfo(ruta).fileName();
    }
    return borrados;
}
