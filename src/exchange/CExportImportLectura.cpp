// Reading a send file back: lengths, sequence and footer checks, and the
// flush that hands the pending records to their saves.

#include "CExportImport.h"

#include "CClientesDB.h"
#include "CRemesasDB.h"
#include "CamposEnvio.h"
#include "DigitosControl.h"
#include "LectorLineasEnvio.h"
#include "RecorridoEnvio.h"
#include "Reloj.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSet>

#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A record of its type with the constant of positions 3-4 (a header as long
// as its minimum at least; a short document is still one, reported).
bool esRegistro(QByteArrayView linea, char tipo)
{
    // The length is tested first, which keeps the four index reads inside the line. With tipo '2'
    // this accepts lines starting "2056".
    return linea.size() >= 4 && linea[0] == tipo && linea[1] == '0' && linea[2] == '5' && linea[3] == '6';
}

// Runs of image records shorter than this are read again rather than
// passed over.
constexpr qint64 kSaltoMinimo = 1 << 16;

} // namespace

using CamposEnvio::centimosDe;
using CamposEnvio::fechaDe;
using CamposEnvio::numeroInicial;

// Adds text to the incidences of the current import; without an import object the text is dropped.
// It adds no line end, so callers supply their own.
void CExportImport::anotar(const QString& texto)
{
    if (m_importacion)
        m_importacion->agregarIncidencias(texto);
}

// Gives the customer code in the form used for lookups. Dashes go first, so the tax number checks
// see the bare code. Capitals are applied just to a valid CIF or NIF; other codes keep their case.
// The filter comes last.
QString CExportImport::codigoCliente(QString codigo) const
{
    codigo.remove(QLatin1Char('-'));
    if (Globals::blnValidarCIF(codigo) || Globals::blnValidarNIF(QString(codigo)))
        codigo = codigo.toUpper();
    return filtrado(codigo);
}

// Walks the whole file before anything is imported and returns the reason to refuse it, or an
// empty string. On the way it notes the image runs, keeps the other lines in memory if they fit,
// and gathers the keys LeerImportacion will look up. When cuentas is given, it also receives the
// customer and account pairs for preguntarCuentas.
QString CExportImport::revisarFichero(const QString& strTipoProducto, QList<std::pair<QString, QString>>* cuentas)
{
    m_saltos.clear();
    olvidarLineasRevisadas();
    // Must follow olvidarLineasRevisadas, which lowers this flag; raised here, it lets the walk
    // start keeping lines.
    m_hayLineasRevisadas = true;
    bool cabecera = false;
    bool documento = false;
    // Follows the same rule as blnSaltarRemesa in the import, so that no keys are gathered for
    // blocks the run will pass over.
    bool saltar = false;
    struct Documento {
        QByteArray linea; // the record 20
        QString codigo;   // its customer, else its record 25's
    };
    const auto campoDe = [](const Documento& d, int desde, int hasta) {
        return LectorLineasEnvio::campo(d.linea, desde, hasta);
    };
    // Spelt as the run spells it.
    const auto cuentaDe = [&](const Documento& d) {
        return CamposEnvio::cuenta(campoDe(d, 39, 42), campoDe(d, 43, 46), campoDe(d, 57, 58), campoDe(d, 47, 56));
    };
    QList<Documento> documentos;
    // A start of -1 means no image run is open.
    SaltoImagenes imagenes{-1, -1, 0};
    // Ends the open image run, if there is one, at file offset fin. It has to run before the next
    // line is kept, because the kept size at that moment marks where the run stood.
    const auto cerrarImagenes = [&](qint64 fin) {
        if (imagenes.desde >= 0 && fin - imagenes.desde >= kSaltoMinimo)
            m_saltos << SaltoImagenes{imagenes.desde, fin, imagenes.lineas};
        // Images are not copied into the kept lines, so the run has no length there: 40 images met
        // after 500 kept bytes give {500, 500, 40}. Short runs are recorded too, or their count
        // would be lost.
        if (imagenes.desde >= 0 && m_hayLineasRevisadas)
            m_saltosRevisados << SaltoImagenes{m_lineasRevisadas.size(), m_lineasRevisadas.size(), imagenes.lineas};
        imagenes = SaltoImagenes{-1, -1, 0};
    };
    const RecorridoEnvio::Destino destino{
        [&](QByteArrayView bytes, qint64 inicio, int fin) {
            cerrarImagenes(inicio);
            if (m_hayLineasRevisadas) {
                // With the line end it had (none for a last line without one).
                if (m_lineasRevisadas.size() + bytes.size() + 2 > limiteLineasRevisadas()) {
                    // The copy is complete or absent. Once the limit is passed the flag goes down,
                    // and the lines that follow are not kept either.
                    olvidarLineasRevisadas();
                } else {
                    m_lineasRevisadas.append(bytes);
                    // Appends the first fin characters of the pair: both for a line that ended in
                    // CR LF, none when fin is 0.
                    m_lineasRevisadas.append("\r\n", fin);
                }
            }
            // 64 is the minimum LeerImportacion asks of a header. A shorter one neither counts as
            // a header nor changes which block is being skipped.
            if (esRegistro(bytes, '1') && bytes.size() >= 64) {
                cabecera = true;
                const QString tipo = LectorLineasEnvio::campo(bytes, 27, 29).toUpper();
                // A header with no type takes the chosen one in the import, so a blank type does
                // not skip the block.
                saltar = !tipo.isEmpty() && tipo != strTipoProducto;
            } else if (esRegistro(bytes, '2')) {
                // A document counts towards accepting the file just when a header came before it.
                // Its block may be of another type: the import then reports that instead of
                // refusing the file.
                documento = documento || cabecera;
                if (!saltar && bytes.size() >= 64) {
                    documentos << Documento{bytes.toByteArray(), LectorLineasEnvio::campo(bytes, 15, 26)};
                }
            } else if (!saltar && bytes.startsWith("25") && bytes.size() >= 15 && !documentos.isEmpty()
                       && documentos.last().codigo.isEmpty()) {
                // Fills the code only while it is blank, as the import does with record 25: a code
                // in record 20 wins.
                documentos.last().codigo = LectorLineasEnvio::campo(bytes, 15, 26);
            }
        },
        [&](qint64 inicio, qint64 lineas) {
            if (imagenes.desde < 0)
                imagenes.desde = inicio;
            imagenes.lineas += lineas;
        },
        [&](qint64 bytes) {
            if (m_hayLineasRevisadas && bytes <= limiteLineasRevisadas())
                m_lineasRevisadas.reserve(qsizetype(bytes));
        }};
    // A large file is read in pieces at once; a piece that would hold too
    // much is not, and the file is then read whole.
    const QList<qint64> cortes = RecorridoEnvio::cortesPara(m_fichero->size(), piezasRevision());
    std::optional<RecorridoEnvio::Resultado> resultado;
    // The limit is shared out among the pieces, one more than the cuts: 3 cuts make 4 pieces, and
    // 16 MiB leaves 4 MiB for each.
    if (!cortes.isEmpty())
        resultado = RecorridoEnvio::recorrerEnPiezas(*m_fichero, cortes, limiteLineasRevisadas() / (cortes.size() + 1),
                                                     destino);
    if (!resultado)
        resultado = RecorridoEnvio::recorrer(*m_fichero, destino);
    const bool finesAjenos = *resultado == RecorridoEnvio::Resultado::FinesAjenos;
    // Closes a run of images that reaches the end of the file, with no line after it to do so.
    cerrarImagenes(m_fichero->size());
    // The import reads from the start of this same file when the lines were not kept.
    m_fichero->seek(0);
    // A refused file will not be imported, so its lines need not stay in memory.
    if (finesAjenos || !documento)
        olvidarLineasRevisadas();
    if (finesAjenos)
        return textoFinesAjenos() + kCrLf;
    if (!documento)
        return QStringLiteral("El fichero no es un fichero de envío: no tiene cabecera con documentos. No se ha "
                              "importado nada.")
               + kCrLf;
    // The keys the run looks up, as it will (a key it misses is looked up
    // when met).
    m_claves = BusquedasImportacion::Claves();
    m_claves.clientes.reserve(documentos.size() + 1);
    m_claves.cuentas.reserve(documentos.size());
    m_claves.documentos.reserve(documentos.size());
    // Looked up on top of the customers in the file; the extra place reserved above is for it.
    m_claves.clientes << QStringLiteral("GENERICO");
    for (const Documento& d : std::as_const(documentos)) {
        m_claves.clientes << codigoCliente(d.codigo);
        m_claves.cuentas << cuentaDe(d);
        m_claves.documentos << campoDe(d, 27, 33);
    }
    if (cuentas) {
        // Pairs already handed over, so that a customer with many documents on one account appears
        // once. The line feed keeps the parts apart: "12" with "3" and "1" with "23" give
        // different keys.
        QSet<QString> vistas;
        for (const Documento& d : std::as_const(documentos)) {
            const QString codigo = codigoCliente(d.codigo);
            // With no customer there is nobody to link the account to, hence no question to ask.
            if (codigo.trimmed().isEmpty())
                continue;
            try {
                if (!cuentaAdmitida(campoDe(d, 39, 42), campoDe(d, 43, 46), campoDe(d, 57, 58), campoDe(d, 47, 56)))
                    continue;
            } catch (const Failure&) {
                continue; // the save refuses this customer
            }
            const QString cuenta = cuentaDe(d);
            if (cuenta.isEmpty() || vistas.contains(codigo + QLatin1Char('\n') + cuenta))
                continue;
            vistas.insert(codigo + QLatin1Char('\n') + cuenta);
            *cuentas << std::pair{codigo, cuenta};
        }
    }
    return QString();
}

// One wording for both checks. It has no line end; the callers add it.
QString CExportImport::textoFinesAjenos()
{
    return QStringLiteral("Los fines de línea del fichero no son los de un fichero de envío (CR LF): no se ha "
                          "importado nada.");
}

// The short check: it looks at the line ends and nothing else, and returns the refusal text or an
// empty string. The kept lines, image runs and keys of revisarFichero are left untouched, and the
// file ends up rewound.
QString CExportImport::revisarFinesLinea()
{
    // Walked as the full import's check walks it, keeping nothing.
    const RecorridoEnvio::Destino nada{[](QByteArrayView, qint64, int) {}, [](qint64, qint64) {}};
    const QList<qint64> cortes = RecorridoEnvio::cortesPara(m_fichero->size(), piezasRevision());
    std::optional<RecorridoEnvio::Resultado> resultado;
    if (!cortes.isEmpty())
        resultado = RecorridoEnvio::recorrerEnPiezas(*m_fichero, cortes, limiteLineasRevisadas() / (cortes.size() + 1),
                                                     nada);
    if (!resultado)
        resultado = RecorridoEnvio::recorrer(*m_fichero, nada);
    m_fichero->seek(0);
    return *resultado == RecorridoEnvio::Resultado::FinesAjenos ? textoFinesAjenos() + kCrLf : QString();
}

namespace {
/// Changes when another connection has committed to the database.
qint64 versionBD()
{
    // Commits on this same connection do not change the value, so two equal readings mean nobody
    // else has written between them. With no database it is -1, which also compares equal.
    return gdbDatos ? gdbDatos->consulta(QStringLiteral("PRAGMA data_version")).value(0).toLongLong() : -1;
}
} // namespace

// Settles, ahead of the saves, what to do with accounts that already have a holder. Where one
// exists the question is put and its answer stored in m_asociarCuentas; where none exists the pair
// is set aside for revisarCuentasSinTitular.
void CExportImport::preguntarCuentas(const QList<std::pair<QString, QString>>& cuentas)
{
    CClientesDB clientes;
    m_cuentasSinTitular.clear();
    // Before the first look: whatever another workstation commits from here
    // on may have given one of them a holder.
    m_versionPreguntas = versionBD();
    for (const auto& [codigo, cuenta] : cuentas) {
        Coleccion c;
        c.Add(codigo, QStringLiteral("CodCliente"));
        c.Add(cuenta, QStringLiteral("Cuenta"));
        const QString titular = clientes.TitularCuentaImport(c);
        // Keyed as the save will ask for it.
        const QString clave = ValoresDatos::texto(c[QStringLiteral("CodCliente")]) + QLatin1Char('\n') + cuenta;
        if (titular.isEmpty()) {
            if (!cuenta.trimmed().isEmpty())
                m_cuentasSinTitular.insert(clave, {codigo, cuenta});
            continue;
        }
        // An answer already stored under this key stands, and the question is not put twice.
        if (!m_asociarCuentas.contains(clave))
            m_asociarCuentas.insert(
                clave, {titular, CClientesDB::PreguntaAsociarCuenta(titular, c.text(QStringLiteral("CodCliente")))});
    }
}

// Looks again at the accounts that had no holder when the questions were asked, in case another
// connection has given them one since.
void CExportImport::revisarCuentasSinTitular()
{
    // Taken out of the member, so a second call finds nothing to repeat.
    const QHash<QString, std::pair<QString, QString>> sinTitular = std::exchange(m_cuentasSinTitular, {});
    // Nobody else has written since the questions: nobody took them.
    if (sinTitular.isEmpty() || versionBD() == m_versionPreguntas)
        return;
    CClientesDB clientes;
    for (auto it = sinTitular.cbegin(); it != sinTitular.cend(); ++it) {
        Coleccion c;
        c.Add(it->first, QStringLiteral("CodCliente"));
        c.Add(it->second, QStringLiteral("Cuenta"));
        // The account gained a holder after the questions. It is entered as answered, with false
        // and no holder name, because nobody was asked about it.
        if (!clientes.TitularCuentaImport(c).isEmpty() && !m_asociarCuentas.contains(it.key()))
            m_asociarCuentas.insert(it.key(), {QString(), false});
    }
}

// Reads the records in order and fills the pending structures. A document stays pending through
// its record 25 and is saved when the next 20, 30 or 40 arrives, or at the end of the file. So
// each call to GrabarDatosImportacion saves what came before the current record, and must precede
// the lines that overwrite those fields.
void CExportImport::LeerImportacion(const QString& strFichero, const QString& strRemesa,
                                    const QString& strTipoProducto)
{
    Q_UNUSED(strFichero)
    if (!m_fichero)
        return;
    // Filtering is on just when the setting names an existing file.
    m_filtrar = !gstrFicheroFiltro.trimmed().isEmpty() && QFileInfo(gstrFicheroFiltro).isFile();
    // An unrelated file, or one whose line ends are not the send file's,
    // creates nothing.
    const QString rechazo = m_revision ? *m_revision : revisarFichero(strTipoProducto);
    // The result of an earlier check serves one run; the next has to check its own file. rechazo
    // is a copy, so it outlives the reset.
    m_revision.reset();
    if (!rechazo.isEmpty()) {
        anotar(rechazo);
        return;
    }
    // Inside the run's transaction nobody else writes (it holds the write
    // lock): the file's customers, accounts and documents are read once and
    // kept up to date by the run's own saves.
    struct FinBusquedas {
        // A destructor, so that the lookups are dropped on a normal end and on an exception alike.
        // It is in place before they are loaded, which covers a failure in cargar too.
        CExportImport& motor;
        ~FinBusquedas()
        {
            motor.m_sentencias.reset();
            motor.m_busquedas.reset();
            motor.m_claves = BusquedasImportacion::Claves();
        }
    } finBusquedas{*this};
    if (gdbDatos && gdbDatos->enTransaccion() && !busquedasPorDocumento()) {
        m_busquedas = std::make_unique<BusquedasImportacion>();
        m_busquedas->cargar(m_claves);
        m_sentencias = std::make_unique<SentenciasImportacion>();
    }
    lngNumRegistros = 0;
    blnSaltarRemesa = false;
    // Two-digit years are read against today's, asked once.
    const int anioHoy = Reloj::hoy().year();
    int tipoAnterior = 0; // the last record type handled, 0 before any
    Importe dblSumaImportes;

    // The lines the check kept, else the file again.
    QBuffer revisadas(&m_lineasRevisadas);
    // The buffer reads m_lineasRevisadas itself, not a copy, so that member must stay unchanged
    // until the loop is over.
    if (m_hayLineasRevisadas)
        revisadas.open(QIODevice::ReadOnly);
    // Offsets have to match the source being read: m_saltosRevisados counts in kept bytes,
    // m_saltos in file bytes.
    const QList<SaltoImagenes>& saltos = m_hayLineasRevisadas ? m_saltosRevisados : m_saltos;
    LectorLineasEnvio lector(m_hayLineasRevisadas ? static_cast<QIODevice&>(revisadas) : *m_fichero);
    QByteArrayView bytes;
    qsizetype salto = 0;
    for (;;) {
        // The runs of image records that the check met are only counted,
        // without reading their bytes again.
        while (salto < saltos.size() && saltos.at(salto).desde < lector.posicion())
            ++salto;
        // If the jump fails, the images are read one by one further down. In the kept lines start
        // and end are equal, so the reader stays where it is and just the count moves on.
        if (salto < saltos.size() && saltos.at(salto).desde == lector.posicion()
            && lector.saltarA(saltos.at(salto).hasta)) {
            if (!blnSaltarRemesa) {
                lngNumRegistros += qint32(saltos.at(salto).lineas);
                lngLineasLeidas += qint32(saltos.at(salto).lineas);
            }
            ++salto;
            continue;
        }
        if (!lector.leerVista(bytes))
            break;
        // While a block is being skipped its lines are not counted; a line starting with "10" is
        // looked at, as it may open a block to import.
        if (blnSaltarRemesa && !bytes.startsWith("10"))
            continue;
        ++lngNumRegistros;
        ++lngLineasLeidas;
        // The image records are only counted: they are not decoded.
        if (RecorridoEnvio::esImagen(bytes)) {
            // The first image was counted above and this adds those after it: a run of five counts
            // 1 and then 4.
            const qint64 imagenes = lector.pasarMientras(RecorridoEnvio::esImagen);
            lngNumRegistros += qint32(imagenes);
            lngLineasLeidas += qint32(imagenes);
            continue;
        }
        // Only the fields taken are decoded: a byte is one character.
        const QByteArrayView linea = bytes;
        // Positions start at 1 and include both ends: campo(27, 29) takes three characters,
        // campo(34, 34) one.
        const auto campo = [&linea](int desde, int hasta) { return LectorLineasEnvio::campo(linea, desde, hasta); };
        // The record type, its first two characters, as a number (0 for
        // any that is not two digits).
        const auto cifra = [&](qsizetype i) { return linea.size() > i && linea[i] >= '0' && linea[i] <= '9'; };
        // "30" gives 30 and "3A" gives 0. A type without a branch below has no minimum length and
        // is passed over.
        const int tipo = cifra(0) && cifra(1) ? (linea[0] - '0') * 10 + (linea[1] - '0') : 0;
        int minimo = 0;
        if (tipo == 10) {
            ++lngRemesasLeidas;
            minimo = 64;
        } else if (tipo == 20) {
            ++lngNumTalones;
            minimo = 64;
        } else if (tipo == 25) {
            minimo = 15;
        } else if (tipo == 30) {
            minimo = 90;
        } else if (tipo == 40) {
            minimo = 52;
        }
        // An incomplete line is reported and left out, and tipoAnterior keeps its value. It stays
        // in the counts compared with the totals record, including lngNumTalones for a short 20.
        if (linea.size() < minimo) {
            anotar(QStringLiteral("La linea ") + QString::number(lngLineasLeidas)
                   + QStringLiteral(" es una linea incompleta, le faltan datos obligatorios") + kCrLf);
            continue;
        }
        if (linea.isEmpty()) {
            anotar(QStringLiteral("La linea ") + QString::number(lngNumRegistros) + QStringLiteral(" es una linea en blanco")
                   + kCrLf);
            continue;
        }

        if (tipo == 10) {
            // A document still pending belongs to the block before a block
            // that is skipped: saved now, with that block's dates.
            if (const QString t = campo(27, 29).toUpper(); !t.isEmpty() && t != strTipoProducto
                && !blnSaltarRemesa && (TypeTalonRelleno() || TypeMultireferRelleno()))
                GrabarDatosImportacion(strRemesa, strTipoProducto);
            tOrdenante.strIdOrdenante = campo(5, 14);
            tRemesa.IdTipo = campo(27, 29).toUpper();
            if (tRemesa.IdTipo.isEmpty())
                tRemesa.IdTipo = strTipoProducto;
            const QString numero = QString::number(lngRemesasLeidas);
            tRemesa.FAlta = fechaDe(campo(30, 35), anioHoy);
            if (!tRemesa.FAlta.isValid())
                anotar(QStringLiteral("Error en la remesa Nº ") + numero
                       + QStringLiteral(" Fecha alta errónea, se actualizará con la del día.") + kCrLf);
            tRemesa.FEmision = fechaDe(campo(36, 41), anioHoy);
            dtmFechaProceso = tRemesa.FEmision;
            if (!tRemesa.FEmision.isValid())
                anotar(QStringLiteral("Error en la remesa Nº ") + numero
                       + QStringLiteral(" Fecha proceso errónea, se actualizará con la del día.") + kCrLf);
            tOrdenante.IBAN = campo(42, 45).toUpper();
            tOrdenante.strEntidad = campo(46, 49);
            tOrdenante.strOficina = campo(50, 53);
            tOrdenante.strNumCuenta = campo(54, 63);
            tOrdenante.strDC = campo(64, 65);
            tRemesa.Referencia12 = campo(66, 77);
            tRemesa.Referencia16 = campo(78, 93);
            // The header has already filled both structures and raised the counts. Both are
            // undone, so nothing of this block is saved or counted, while lngRemesasLeidas keeps
            // its increase: the numbers in the messages follow the headers of the file.
            if (tRemesa.IdTipo != strTipoProducto) {
                anotar(QStringLiteral("Error en la remesa Nº ") + numero
                       + QStringLiteral(" No se importará ni la remesa ni sus Documentos por ser de un tipo distinto al "
                                        "elegido para la importación")
                       + kCrLf);
                VaciaTypeRemesa();
                VaciaTypeordenante();
                blnSaltarRemesa = true;
                --lngNumRegistros;
                --lngLineasLeidas;
                continue;
            }
            if (Buscar_ordenante(tOrdenante.strIdOrdenante))
                ++lngOrdenanteRepetido;
            else
                arrOrdenantes << tOrdenante.strIdOrdenante;
            // Skipping ends here, once the type has been accepted, and not on merely meeting a
            // header.
            blnSaltarRemesa = false;
            tipoAnterior = 10;
        } else if (tipo == 20) {
            // Reached with a previous type of 0 or 40, that is, a document outside a block. The
            // fault is reported and the document is still imported.
            if (tipoAnterior != 10 && tipoAnterior != 20 && tipoAnterior != 25 && tipoAnterior != 30) {
                // The count restarts after each totals record, so 1 means that this is the first
                // line of its block.
                if (lngNumRegistros == 1)
                    anotar(QStringLiteral("Falta la cabecera, Se grabará la remesa con valores por defecto ") + kCrLf);
                anotar(QStringLiteral("Error en secuencia ") + kCrLf);
            }
            tipoAnterior = 20;
            // Saves the previous document before its fields are overwritten. For the first
            // document of a block it saves the header instead.
            GrabarDatosImportacion(strRemesa, strTipoProducto);
            // Numbering of references restarts with the document. It comes after the save, which
            // may still have to write the last reference of the previous one.
            m_referenciaTalon = 0;
            tBenef.idCliente = campo(15, 26);
            if (Buscar_Cliente(tBenef.idCliente))
                ++lngClientesRepetidos;
            else
                arrClientes << tBenef.idCliente;
            tTalon.Referencia12.clear();
            tTalon.NumDoc = campo(27, 33);
            tTalon.CheckNumDoc = campo(34, 34);
            tBenef.IBAN = campo(35, 38).toUpper();
            tBenef.strEntidad = campo(39, 42);
            tBenef.strOficina = campo(43, 46);
            tBenef.strNumCuenta = campo(47, 56);
            tBenef.strDC = campo(57, 58);
            tTalon.TipoDoc = campo(59, 62);
            tTalon.CheckTipoDoc = campo(63, 63);
            tTalon.Importe = CamposEnvio::importeDocumento(campo(64, 76));
            // Added as read, whether or not the document is later saved, because the totals record
            // speaks of what the file contains.
            dblSumaImportes += tTalon.Importe;
            if (linea.size() >= 81)
                tTalon.FecVto = fechaDe(campo(77, 82), anioHoy);
            tTalon.IndCobroTimbre = campo(83, 83);
            tTalon.Referencia12 = campo(84, 95);
        } else if (tipo == 25) {
            // There is no save in this branch: record 25 completes the document opened by the 20
            // just before it.
            if (tipoAnterior != 20) {
                if (lngNumRegistros == 1) {
                    anotar(QStringLiteral("Falta la cabecera, Se grabará la remesa con valores por defecto ") + kCrLf);
                    Rellena_tRemesa_Generales(strRemesa, strTipoProducto);
                }
                anotar(QStringLiteral("Error en secuencia ") + kCrLf);
            }
            tipoAnterior = 25;
            if (tBenef.idCliente.isEmpty()) {
                tBenef.idCliente = campo(15, 26);
                if (Buscar_Cliente(tBenef.idCliente))
                    ++lngClientesRepetidos;
                else
                    arrClientes << tBenef.idCliente;
            }
            tBenef.NombreCli = campo(27, 61);
            tBenef.Telefono = campo(62, 70);
            tBenef.Movil = campo(71, 79);
            tBenef.Email = campo(80, 141);
        } else if (tipo == 30) {
            // A reference opening a block has no document to belong to, so it is dropped and
            // tipoAnterior does not change.
            if (lngNumRegistros == 1) {
                anotar(QStringLiteral(" No se grabará la multireferencia por no tener Talon al que asociarla ") + kCrLf);
                continue;
            }
            if (tipoAnterior != 25 && tipoAnterior != 20 && tipoAnterior != 30)
                anotar(QStringLiteral("Error en secuencia ") + kCrLf);
            tipoAnterior = 30;
            // With records 20, 30, 30, the first 30 saves the document and the second saves the
            // first reference. The number goes up afterwards, so that the saved reference keeps
            // its own.
            GrabarDatosImportacion(strRemesa, strTipoProducto);
            ++m_referenciaTalon;
            tMultirefer.NumFact = campo(27, 38);
            tMultirefer.Concepto = campo(39, 88);
            tMultirefer.Signo = campo(89, 89);
            tMultirefer.Importe = centimosDe(campo(90, 102));
            // The amount is read unsigned: 0000000001234 with "-" becomes -12.34. Another sign
            // leaves it positive.
            if (tMultirefer.Signo == QLatin1String("-"))
                tMultirefer.Importe = -tMultirefer.Importe;
        } else if (tipo == 40) {
            tipoAnterior = 40;
            GrabarDatosImportacion(strRemesa, strTipoProducto);
            // The totals record counts itself: a header, two documents and the totals make 4.
            if (numeroInicial(campo(52, 61)) != lngNumRegistros)
                anotar(QStringLiteral("El total de registros de la linea de totales no es correcto") + kCrLf);
            if (numeroInicial(campo(42, 51)) != lngNumTalones)
                anotar(QStringLiteral("El numero de registros 2056 de la linea de totales no es correcto") + kCrLf);
            // Compared in cents, exactly.
            if (centimosDe(campo(27, 41), CamposEnvio::kMaximoTotal) != dblSumaImportes)
                anotar(QStringLiteral("La suma total de importes no es correcta") + kCrLf);
            // Sum and counts restart for the next block; lngLineasLeidas and lngRemesasLeidas go
            // on through the whole file.
            dblSumaImportes = Importe();
            lngNumRegistros = 0;
            lngNumTalones = 0;
        }
        // Records 35, 36, other types and lines beginning with blanks are
        // passed over, counted.
    }
    // The file ended inside a block, so its last document is still pending. A skipped block needs
    // neither the save nor the note about missing totals.
    if (tipoAnterior != 40 && !blnSaltarRemesa) {
        // An empty or unrelated file (no record of a block handled) creates
        // nothing.
        if (tipoAnterior != 0)
            GrabarDatosImportacion(strRemesa, strTipoProducto);
        anotar(QStringLiteral(" Falta Linea de Totales "));
    }
    // The last save leaves its sum unwritten, as no new remesa follows to trigger it.
    escribirSumaRemesa();
    m_saltos.clear();
    olvidarLineasRevisadas();
}

// Does nothing when the run has no prepared statements, as happens outside a transaction or with
// busquedasPorDocumento set.
void CExportImport::escribirSumaRemesa()
{
    if (m_sentencias)
        CRemesasDB().EscribirSumaImport(*m_sentencias);
}

// Bytes, image runs and flag go together: with the flag down, the import turns to m_fichero and
// m_saltos.
void CExportImport::olvidarLineasRevisadas()
{
    m_lineasRevisadas = QByteArray();
    m_saltosRevisados.clear();
    m_hayLineasRevisadas = false;
}

// One setting for the whole process, returned by reference so that it can be changed. Both checks
// pass it to cortesPara.
int& CExportImport::piezasRevision()
{
    static int piezas = 0;
    return piezas;
}

// 16 MiB, or 16777216 bytes, unless changed through the reference. It bounds the kept lines and,
// divided, what each piece may hold.
qsizetype& CExportImport::limiteLineasRevisadas()
{
    static qsizetype limite = qsizetype(16) << 20;
    return limite;
}

// When true, the import does not load the lookups ahead, even inside a transaction.
bool& CExportImport::busquedasPorDocumento()
{
    static bool porDocumento = false;
    return porDocumento;
}

// Saves whatever is pending, in order of dependence: remesa, ordenante, customer, document,
// reference and finally the log, which needs the ids of the others. A structure that is not filled
// is passed over, so the same call serves after a header, a document or a reference.
void CExportImport::GrabarDatosImportacion(const QString& strRemesa, const QString& strTipoProducto)
{
    m_motivoSinCuenta.clear();
    if (blnSaltarRemesa)
        return;
    if (dblIdRemesaActual == 0 || TypeRemesaRelleno()) {
        // Comes before the new remesa is saved, while the sum gathered so far still belongs to the
        // previous one.
        escribirSumaRemesa();
        Rellena_tRemesa_Generales(strRemesa, strTipoProducto);
        GrabarRemesa();
    }
    if (TypeordenanteRelleno()) {
        escribirSumaRemesa();
        Updateordenante();
    }
    if (TypeBenefRelleno(false))
        GrabarCliente(false);
    if (TypeTalonRelleno()) {
        if (dblIdRemesaActual == 0) {
            anotar(QStringLiteral("No se pudieron importar los Talones porque la remesa es erronea") + kCrLf);
            return;
        }
        // Kept for the log below; later references of the same document are logged under it too.
        dblIdTalonActual = GrabarTalon(strTipoProducto);
    }
    if (TypeMultireferRelleno(false)) {
        // A reference needs a document that was really saved. Otherwise it is reported and
        // emptied, so that it does not attach itself to the next one.
        if (dblIdTalonGrabado != 0) {
            GrabarMultiRefer();
        } else {
            anotar(QStringLiteral("No se pudieron importar las Referencias porque el talon es erroneo") + kCrLf);
            VaciaTypeMultirefer();
            return;
        }
    }
    if (!strErrores.isEmpty())
        GrabarLogImportacion(dblIdRemesaActual, dblIdTalonActual);
    // Emptied so that the next call does not save them again: the checks above go by whether a
    // structure is filled.
    VaciaTypeRemesa();
    VaciaTypeordenante();
    VaciaTypeBenef();
    VaciaTypeTalon();
}
