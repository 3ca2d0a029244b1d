// The export driver: the send file of the selected remittances, its history
// copy and the history rows.

#include "CExportImport.h"

#include "CHistoricosDB.h"
#include "COrdenantesDB.h"
#include "CRemesasDB.h"
#include "BaseDatos.h"
#include "CTalonesDB.h"
#include "DigitosControl.h"
#include "EnviosEnCurso.h"
#include "EscritorEnvio.h"
#include "FicheroEnvioTemporal.h"
#include "LineaEnvio.h"
#include "PasosRecuperacion.h"
#include "PuestoEnvio.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "ValoresDatos.h"
#include "Valor.h"
#include "VariablesGlobales.h"
#include "TransaccionBD.h"
#include "cConexion.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QSysInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

/// The send file's one name holds another file: it is given no other.
struct NombreOcupado {};

constexpr qint64 kMaxRegistrosImagen = 9999;
// The blocks going round the files' threads.
constexpr int kBloquesEscritura = 4;
const QString kCrLf = QStringLiteral("\r\n");

QString texto(const Recordset& rs, const char* campo) { return Valor::Texto(rs.value(QString::fromUtf8(campo))); }

/// An identifier upper-cased when it is a valid NIF or CIF; the NIF test
/// trims one of at most 10 characters in place, whatever its verdict.
QString identificador(QString id)
{
    if (Globals::blnValidarNIF(id) || Globals::blnValidarCIF(id))
        return id.toUpper();
    return id;
}

/// The amount of a column in euros (a number, or text with the
/// workstation's separator), to the cent. A stored amount is read whatever
/// its size: only a field it does not fit refuses it.
Importe importeDe(const QVariant& v)
{
    if (Valor::EsNulo(v))
        return Importe();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().isEmpty() ? Importe() : Importe::leerSuma(v.toString());
    return Importe::deEurosSuma(v.toDouble());
}

/// A document's front: the bytes its field holds (as
/// BaseDatos::longitudBinario gives them: -1 without a row, 0 for a field of
/// no bytes), its recorded size and the field's bytes, in one walk of the
/// row: the size sits after the field. A field longer than any front the
/// records can carry is not loaded (`bytes` stays empty).
struct AnversoGuardado {
    qint64 guardado = -1;
    qint64 tamano = 0;
    QByteArray bytes;
};

AnversoGuardado anversoGuardado(qint64 idTalon)
{
    constexpr qint64 kMaxBytes = kMaxRegistrosImagen * 54;
    Recordset rs;
    gobjConexion->openrecordset(
        rs,
        QStringLiteral("SELECT CASE typeof(ImgTalonANV) WHEN 'blob' THEN length(ImgTalonANV) "
                       "WHEN 'text' THEN length(CAST(ImgTalonANV AS BLOB)) ELSE 0 END AS guardado, "
                       "CASE typeof(ImgTalonANV) "
                       "WHEN 'blob' THEN CASE WHEN length(ImgTalonANV) <= ? THEN ImgTalonANV END "
                       "WHEN 'text' THEN CASE WHEN length(CAST(ImgTalonANV AS BLOB)) <= ? "
                       "THEN CAST(ImgTalonANV AS BLOB) END END AS bytes, "
                       "SizeImgANV AS tamano FROM Imagenes_Talones WHERE IdTalon = ?"),
        {kMaxBytes, kMaxBytes, idTalon});
    AnversoGuardado a;
    if (rs.isNull() || rs.Eof())
        return a;
    a.guardado = rs.value(QStringLiteral("guardado")).toLongLong();
    a.tamano = rs.value(QStringLiteral("tamano")).toLongLong();
    a.bytes = rs.value(QStringLiteral("bytes")).toByteArray();
    return a;
}

/// The front `a` of the document `idTalon` as its records carry it: a field
/// too long to have been loaded is read whole, in parts.
void anversoEntero(AnversoGuardado& a, qint64 idTalon)
{
    if (a.guardado < 0 || a.bytes.size() >= a.tamano)
        return;
    QByteArray parte;
    parte.reserve(qsizetype(a.tamano));
    gdbDatos->leerBinarioEnTrozos(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), idTalon, a.tamano,
                                  [&parte](const QByteArray& t) { parte.append(t); });
    a.bytes = std::move(parte);
}

/// What the records of a document's front `a` carry, into `marca`.
void anotarAnverso(QCryptographicHash& marca, const AnversoGuardado& a)
{
    marca.addData(QByteArrayView("\x1a", 1));
    marca.addData(QByteArray::number(a.guardado) + ' ' + QByteArray::number(a.tamano));
    if (a.guardado >= 0 && a.tamano > 0)
        marca.addData(QByteArrayView(a.bytes).first(qMin(a.bytes.size(), qsizetype(a.tamano))));
}

/// The sends recorded for remittance `id`, each by all that tells it from
/// another: a send taken back frees its history number, and another may be
/// recorded under it, the same day and, once its copy is gone, under the
/// same copy name; a send in progress has its journal row too, with its
/// stage, which neither the later one nor the same send once complete or
/// marked has.
QSet<QString> enviosDe(const QString& id)
{
    const bool diario = EnviosEnCurso::hayTabla(*gdbDatos);
    Recordset rs = gdbDatos->consulta(
        QStringLiteral("SELECT r.IdHistorico, h.FechaGeneracion, h.Descripcion, %1 FROM Remesas_Historico r "
                       "LEFT JOIN Historicos h ON h.IdHistorico = r.IdHistorico %2WHERE r.IdRemesa = ?")
            .arg(diario ? QStringLiteral("e.Token || ':' || IFNULL(e.Etapa, '')") : QStringLiteral("NULL"),
                 diario ? QStringLiteral("LEFT JOIN EnviosEnCurso e ON e.IdHistorico = r.IdHistorico ") : QString()),
        {qint64(id.trimmed().toDouble())});
    const QChar separador(0x1f);
    QHash<QString, QStringList> diarios;
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
        const QString envio = QStringList{Valor::Texto(rs.value(0)), Valor::Texto(rs.value(1)),
                                          Valor::Texto(rs.value(2))}
                                  .join(separador);
        QStringList& tokens = diarios[envio];
        if (!Valor::EsNulo(rs.value(3)))
            tokens << Valor::Texto(rs.value(3));
    }
    QSet<QString> envios;
    for (auto i = diarios.begin(); i != diarios.end(); ++i) {
        i.value().sort();
        envios.insert(i.key() + separador + i.value().join(QLatin1Char(' ')));
    }
    return envios;
}

/// A value into a mark of what a block wrote: a Null apart from an empty text.
void anotarValor(QCryptographicHash& marca, const QVariant& v)
{
    marca.addData(Valor::EsNulo(v) ? QByteArray("\x1e") : v.toString().toUtf8());
    marca.addData(QByteArrayView("\x1f", 1));
}

/// Every value of the current row of `rs` into `marca`; nothing without a row.
void anotarFila(QCryptographicHash& marca, const Recordset& rs)
{
    if (rs.isNull() || rs.Eof())
        return;
    for (int i = 0; i < rs.FieldCount(); ++i)
        anotarValor(marca, rs.value(i));
}

/// A mark of every value of the current row of `rs`; none without a row.
QByteArray marcaFila(const Recordset& rs)
{
    if (rs.isNull() || rs.Eof())
        return {};
    QCryptographicHash marca(QCryptographicHash::Sha256);
    anotarFila(marca, rs);
    return marca.result();
}

/// The columns of a remittance's row that its block's header carries.
Recordset filaRemesa(double id)
{
    return gdbDatos->consulta(QStringLiteral("SELECT IdOrdenante AS Idordenante, FEmision, IdTipo, Referencia12, "
                                             "Referencia16 FROM Remesas WHERE IdRemesa = ?"),
                              {qint64(id)});
}

/// Those values of the row `rs` (filaRemesa) into `marca`.
void anotarRemesa(QCryptographicHash& marca, const Recordset& rs)
{
    marca.addData(QByteArrayView("\x1c", 1));
    anotarFila(marca, rs);
}

} // namespace

void CExportImport::Rellena_Type_Remesa(const Recordset& rs)
{
    tRemesa.Idordenante = texto(rs, "Idordenante");
    tRemesa.Descripcion = texto(rs, "Descripcion");
    tRemesa.FAlta = ValoresDatos::fechaDeBD(rs.value(QStringLiteral("FAlta")));
    tRemesa.FEmision = ValoresDatos::fechaDeBD(rs.value(QStringLiteral("FEmision")));
    tRemesa.IdTipo = texto(rs, "IdTipo");
    tRemesa.Referencia16 = texto(rs, "Referencia16");
    tRemesa.Referencia12 = texto(rs, "Referencia12");
    tRemesa.Importe = importeDe(rs.value(QStringLiteral("Importe")));
}

void CExportImport::Rellena_Type_ordenante(const Recordset& rs)
{
    tOrdenante.strIdOrdenante = identificador(texto(rs, "strIdOrdenante"));
    tOrdenante.strNombre = texto(rs, "strNombre");
    tOrdenante.strPlaza = texto(rs, "strPlaza");
    tOrdenante.strNumero = texto(rs, "strNumero");
    tOrdenante.strLocalidad = texto(rs, "strLocalidad");
    tOrdenante.strNombreRepresentante = texto(rs, "strNombreRepresentante");
    tOrdenante.strDomicilioRepresentante = texto(rs, "strDomicilioRepresentante");
    tOrdenante.IBAN = texto(rs, "IBAN");
    const QString cuenta = texto(rs, "IdCuenta");
    if (cuenta.size() >= 20) {
        tOrdenante.strEntidad = cuenta.mid(0, 4);
        tOrdenante.strOficina = cuenta.mid(4, 4);
        tOrdenante.strDC = cuenta.mid(8, 2);
        tOrdenante.strNumCuenta = cuenta.right(10);
    }
    tOrdenante.strDescCuenta = texto(rs, "descripcion");
    tOrdenante.strAliasCuenta = texto(rs, "alias");
}

void CExportImport::rellenarTalon(const Recordset& rs)
{
    tTalon.IdTalon = Valor::Numero(rs.value(QStringLiteral("IdTalon")));
    tTalon.IdRemesa = texto(rs, "IdRemesa");
    tTalon.IdCuenta = texto(rs, "IdCuenta");
    tTalon.TipoDoc = texto(rs, "TipoDoc");
    tTalon.CheckTipoDoc = texto(rs, "CheckTipoDoc");
    tTalon.FecVto = ValoresDatos::fechaDeBD(rs.value(QStringLiteral("FecVto")));
    tTalon.Importe = importeDe(rs.value(QStringLiteral("Importe")));
    tTalon.NumDoc = texto(rs, "NumDoc");
    tTalon.CheckNumDoc = texto(rs, "CheckNumDoc");
    tTalon.Estado = qint16(Valor::Numero(rs.value(QStringLiteral("Estado"))));
    tTalon.IndCobroTimbre = texto(rs, "IndCobroTimbre");

    tBenef.idCliente = identificador(texto(rs, "IdCliente"));
    tBenef.NombreCli = texto(rs, "NombreCli");
    tBenef.RefCli = texto(rs, "RefCli");
    tBenef.Telefono = texto(rs, "Telefono");
    tBenef.Movil = texto(rs, "Movil");
    tBenef.Email = texto(rs, "Email");
    tBenef.IBAN = texto(rs, "IBAN");
    // Cut piece by piece: a short account gives short or empty parts.
    const QString cuenta = texto(rs, "CuentaAdeudo");
    tBenef.strEntidad = cuenta.mid(0, 4);
    tBenef.strOficina = cuenta.size() > 4 ? cuenta.mid(4, 4) : QString();
    tBenef.strDC = cuenta.size() > 8 ? cuenta.mid(8, 2) : QString();
    tBenef.strNumCuenta = cuenta.size() > 10 ? cuenta.mid(10, 10) : QString();
}

void CExportImport::agregar(const QString& texto)
{
    if (m_controles)
        m_controles->agregarIncidencias(texto);
}

void CExportImport::avisarProgreso(qint32 talones, qint32 lngContSumaTalones)
{
    if (!m_controles)
        return;
    if (lngContSumaTalones <= 0) {
        m_controles->fijarProgreso(0); // nothing expected: the bar fills at the end
        return;
    }
    const double cociente = double(qint64(talones) * 1000) / double(lngContSumaTalones);
    m_controles->fijarProgreso(cociente > 1000 ? 1000 : int(float(cociente)));
}

bool CExportImport::leerRemesa(const QString& id, const QDate& fechaProceso, const QString& strFecha, bool escribir)
{
    bool ok = false;
    const double dblId = id.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    CRemesasDB remesas;
    Recordset rs = remesas.GetRemesa(dblId);
    if (rs.isNull() || rs.Eof())
        return false;
    Rellena_Type_Remesa(rs);
    // Only the run's company's remittances go into its send.
    if (tRemesa.Idordenante.compare(gstrIdOrdenante, Qt::CaseInsensitive) != 0)
        return false;
    // The chosen date becomes the process date unless an active document
    // falls due after it.
    if (!remesas.CountTalonesFechaMayor(dblId, strFecha)) {
        tRemesa.FEmision = fechaProceso;
        // Stored with the history rows, once the send is complete.
        if (escribir)
            m_fechaNueva << id.trimmed();
    }
    return true;
}

QHash<qint64, QList<CExportImport::LineaReferencia>> CExportImport::referenciasRemesa(double dblIdRemesa)
{
    QHash<qint64, QList<LineaReferencia>> lineas;
    Recordset rs = CTalonesDB().GetMultireferenciasRemesaExport(dblIdRemesa);
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext())
        lineas[rs.value(QStringLiteral("CodTalon")).toLongLong()].append(
            {rs.value(QStringLiteral("Posicion")), rs.value(QStringLiteral("NumFact")),
             rs.value(QStringLiteral("Concepto")), rs.value(QStringLiteral("Importe"))});
    return lineas;
}

QHash<qint64, qint64> CExportImport::anversosRemesa(double dblIdRemesa)
{
    QHash<qint64, qint64> guardados;
    Recordset rs = CTalonesDB().GetAnversosRemesaExport(dblIdRemesa);
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext())
        guardados.insert(rs.value(QStringLiteral("CodTalon")).toLongLong(),
                         rs.value(QStringLiteral("guardado")).toLongLong());
    return guardados;
}

QByteArray CExportImport::documentosRemesa(double dblIdRemesa, bool anversos)
{
    QCryptographicHash marca(QCryptographicHash::Sha256);
    anotarRemesa(marca, filaRemesa(dblIdRemesa));
    const QHash<qint64, QList<LineaReferencia>> referencias = referenciasRemesa(dblIdRemesa);
    Recordset rs = CTalonesDB().GetTalonesBenefRemesaExport(dblIdRemesa);
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
        anotarDocumento(marca, rs, referencias);
        if (anversos && Valor::Numero(rs.value(QStringLiteral("Estado"))) == 1) {
            const qint64 idTalon = rs.value(QStringLiteral("IdTalon")).toLongLong();
            AnversoGuardado a = anversoGuardado(idTalon);
            anversoEntero(a, idTalon);
            anotarAnverso(marca, a);
        }
    }
    return marca.result();
}

void CExportImport::anotarDocumento(QCryptographicHash& marca, const Recordset& rs,
                                    const QHash<qint64, QList<LineaReferencia>>& referencias)
{
    const auto anotar = [&marca](const QVariant& v) { anotarValor(marca, v); };
    for (const QString& campo : {QStringLiteral("IdTalon"), QStringLiteral("Estado"), QStringLiteral("Importe")})
        anotar(rs.value(campo));
    if (Valor::Numero(rs.value(QStringLiteral("Estado"))) != 1)
        return;
    // A document written: every value its records carry, its customer's
    // and its account's with them, and its reference lines.
    for (int i = 0; i < rs.FieldCount(); ++i)
        anotar(rs.value(i));
    for (const LineaReferencia& l : referencias.value(rs.value(QStringLiteral("IdTalon")).toLongLong())) {
        marca.addData(QByteArrayView("\x1d", 1));
        for (const QVariant& v : {l.Posicion, l.NumFact, l.Concepto, l.Importe})
            anotar(v);
    }
}

void CExportImport::exportarRemesa(const QString& id, bool blnExportarImagenes, bool escribir, qint32 talonesPrevios,
                                   qint32 lngContSumaTalones)
{
    const double dblId = id.trimmed().toDouble();
    Rellena_Cabeceras();
    Recordset rs = CTalonesDB().GetTalonesBenefRemesaExport(dblId);
    // One query for the lines of the whole block, not one per document.
    const QHash<qint64, QList<LineaReferencia>> referencias = referenciasRemesa(dblId);
    // The checking pass's front sizes, likewise.
    const QHash<qint64, qint64> anversos =
        blnExportarImagenes && !escribir ? anversosRemesa(dblId) : QHash<qint64, qint64>();
    QCryptographicHash documentos(QCryptographicHash::Sha256);
    if (escribir) {
        // The header carries the remittance's own values, read before:
        // should its row hold others already, the mark cannot match it.
        const Recordset remesa = filaRemesa(dblId);
        anotarRemesa(documentos, remesa);
        const bool fechaPropia = !m_fechaNueva.contains(id.trimmed());
        if (remesa.isNull() || remesa.Eof() || texto(remesa, "Idordenante") != tRemesa.Idordenante
            || texto(remesa, "IdTipo") != tRemesa.IdTipo || texto(remesa, "Referencia12") != tRemesa.Referencia12
            || texto(remesa, "Referencia16") != tRemesa.Referencia16
            || (fechaPropia && ValoresDatos::fechaDeBD(remesa.value(QStringLiteral("FEmision"))) != tRemesa.FEmision))
            documentos.addData(QByteArrayView("\x1b", 1));
    }
    for (; !rs.isNull() && !rs.Eof() && gblnContinuarExportacion; rs.MoveNext()) {
        if (escribir)
            anotarDocumento(documentos, rs, referencias);
        if (Valor::Numero(rs.value(QStringLiteral("Estado"))) == 1) {
            rellenarTalon(rs);
            // A document of amount 0 is erroneous: none goes to the bank.
            if (tTalon.Importe.centimos() == 0)
                throw Failure(ErrNum::InvalidCall, QStringLiteral("CExportImport"),
                              QStringLiteral("Llamada a procedimiento o argumento no válidos. Importe no válido: "
                                             "documento %1 '0.00'")
                                  .arg(tTalon.NumDoc));
            m_sumaBloque += tTalon.Importe;
            ++lngNumTalones;
            rellenar_Detalle();
            const qint64 idTalon = qint64(tTalon.IdTalon);
            for (const LineaReferencia& l : referencias.value(idTalon)) {
                tMultirefer.IdTalon = tTalon.IdTalon;
                tMultirefer.Posicion = qint32(Valor::Numero(l.Posicion));
                tMultirefer.NumFact = Valor::Texto(l.NumFact);
                tMultirefer.Concepto = Valor::Texto(l.Concepto);
                tMultirefer.Importe = importeDe(l.Importe);
                rellenar_MultiRefer();
            }
            // The check takes the stored bytes for the size unless they
            // could exceed the records' numbering: the size costs a read of
            // the whole image.
            qint64 guardado = -1;
            qint64 tamano = 0;
            AnversoGuardado leido;
            if (blnExportarImagenes && escribir) {
                leido = anversoGuardado(idTalon);
                guardado = leido.guardado;
                tamano = leido.tamano;
            } else if (blnExportarImagenes) {
                guardado = anversos.value(idTalon, -1);
                tamano = guardado > qint64(kMaxRegistrosImagen) * 54 ? anversoGuardado(idTalon).tamano : guardado;
            }
            if (guardado >= 0) {
                comprobarAnverso(tamano, guardado);
                Rellenar_Imagen(tamano);
                // A field longer than the records can carry was not loaded:
                // the part they carry is read whole now, so that no read of
                // the database stays open while the files wait for a slow
                // folder and hold other workstations.
                if (escribir) {
                    anversoEntero(leido, idTalon);
                    Rellenar_Anverso(tamano, [&leido, tamano](const std::function<void(const QByteArray&)>& trozo) {
                        if (tamano > 0)
                            trozo(QByteArray::fromRawData(leido.bytes.constData(),
                                                          qMin(leido.bytes.size(), qsizetype(tamano))));
                    });
                }
            }
            if (blnExportarImagenes && escribir)
                anotarAnverso(documentos, leido);
        }
        if (escribir)
            avisarProgreso(talonesPrevios + lngNumTalones, lngContSumaTalones);
    }
    Rellenar_Pie(m_sumaBloque);
    if (escribir)
        m_documentosEscritos.insert(id.trimmed(), documentos.result());
}

std::optional<CExportImport::TotalesExportacion>
CExportImport::Exportacion_global(const Coleccion& mColordenante, const QString& strRemesas, const QString& strFecha,
                                  const QString& strRutaExport, bool& blnCambiarNb, qint32 lngContSumaTalones,
                                  bool blnExportarImagenes)
{
    QStringList ids = strRemesas.chopped(strRemesas.isEmpty() ? 0 : 1).split(QLatin1Char('~'));
    if (strRemesas.isEmpty())
        ids.clear();
    // The sends the clerk knew of are those before anything of this export
    // ran, its own recovery included. A database that cannot be read now
    // stops the recovery too, which then says why.
    std::optional<Failure> sinAnotar;
    if (!m_enviosAnotados) {
        try {
            anotarEnviosConocidos(ids);
        } catch (const Failure& f) {
            sinAnotar = f;
        }
    }
    // An earlier send left unsettled, whatever kept it so, would have this
    // one take its place: nothing is written until it is settled.
    QStringList terminadas;
    m_completadasAqui.clear();
    m_marcadasAqui.clear();
    m_detenida = !completarEnviosPendientesYAvisar(nullptr, Momento::Exportacion,
                                                   carpetaDelEnvio(strRutaExport, blnCambiarNb), &terminadas,
                                                   &m_completadasAqui, &m_marcadasAqui);
    if (m_detenida) {
        // Nothing was gathered: the bar stays empty.
        agregar(LoadResString(11514));
        if (m_controles)
            m_controles->fijarProgreso(0);
        return std::nullopt;
    }
    if (sinAnotar)
        throw *sinAnotar;
    // A send he ended himself just now, as the question said, is his choice:
    // its remittances go in the new send.
    if (!terminadas.isEmpty())
        anotarTerminadas(ids, terminadas);
    gblnContinuarExportacion = true;
    m_filtrar = !gstrFicheroFiltro.trimmed().isEmpty() && QFileInfo(gstrFicheroFiltro).isFile();

    const QDate fechaProceso = m_controles ? m_controles->fechaProceso() : ValoresDatos::fechaDeBD(ValoresDatos::fechaBD(strFecha));
    if (!fechaProceso.isValid() || strFecha.trimmed().isEmpty())
        LineaEnvio::rechazar("fecha de proceso", strFecha);

    Recordset empresa = COrdenantesDB().Getordenante(mColordenante.text(QStringLiteral("idordenante")),
                                                     mColordenante.text(QStringLiteral("idCuenta")));
    if (empresa.isNull() || empresa.Eof())
        throw Failure(3021, QStringLiteral("CExportImport"),
                      QStringLiteral("No hay ningún registro activo."));
    Rellena_Type_ordenante(empresa);
    // Every block's header carries the company's account as read now.
    const QByteArray empresaLeida = marcaFila(empresa);
    const auto empresaAhora = [&mColordenante] {
        return marcaFila(COrdenantesDB().Getordenante(mColordenante.text(QStringLiteral("idordenante")),
                                                      mColordenante.text(QStringLiteral("idCuenta"))));
    };

    // Every record is built and checked once before any file exists, so a
    // value that does not fit stops the export with nothing written.
    m_salida = nullptr;
    QStringList encontradas;
    for (const QString& id : ids) {
        if (!leerRemesa(id, fechaProceso, strFecha, false))
            continue;
        encontradas << id.trimmed();
        try {
            exportarRemesa(id, blnExportarImagenes, false, 0, lngContSumaTalones);
        } catch (const Failure& f) {
            if (f.number() != ErrNum::InvalidCall)
                throw;
            throw Failure(f.number(), f.source(), f.description() + LoadResString(11453) + tRemesa.Descripcion);
        }
        lngNumTalones = 0;
        lngNumRegistros = 0;
        m_sumaBloque = Importe();
    }
    if (encontradas.isEmpty())
        sinRemesas(ids);

    if (bBuscarArchivos(strRutaExport, blnCambiarNb) == 0) {
        if (m_controles)
            m_controles->fijarProgreso(1000);
        return std::nullopt;
    }
    if (m_controles)
        m_controles->mostrarRutas(strFicheroExport, strFicheroHistorico);

    TotalesExportacion totales;
    m_remesasEscritas.clear();
    m_descripcionesEscritas.clear();
    m_documentosEscritos.clear();
    m_remesasInexistentes.clear();
    m_fechaNueva.clear();
    // The history copy is written with the file, not read back from it.
    const QString idTemporales = PuestoEnvio::idTemporales(gdbDatos->ruta());
    FicheroEnvioTemporal envio(strFicheroExport, idTemporales);
    FicheroEnvioTemporal copia(strFicheroHistorico, idTemporales);
    // Both files are written from the same blocks while the next images
    // are read; the writer's threads end before the files close. A block's
    // last record takes it past kVolcado.
    constexpr qsizetype kBloque = kVolcado + LineaEnvio::kLongitud + 2;
    // Both files hold the same bytes: their mark is taken as they are
    // written, so the send file is never read back.
    FicheroEnvioTemporal::HuellaEnCurso huella;
    EscritorEnvio escritor({{&envio.archivo(), strFicheroExport}, {&copia.archivo(), strFicheroHistorico}},
                           kBloque, kBloquesEscritura, &huella);
    m_escritor = &escritor;
    m_pendiente.reserve(kBloque);
    struct SinSalida {
        CExportImport& motor;
        ~SinSalida()
        {
            motor.m_escritor = nullptr;
            motor.m_pendiente.clear();
            motor.m_hexadecimales.clear();
        }
    } sinSalida{*this};

    for (const QString& id : ids) {
        if (leerRemesa(id, fechaProceso, strFecha, true)) {
            exportarRemesa(id, blnExportarImagenes, true, totales.Talones, lngContSumaTalones);
            if (gblnContinuarExportacion) {
                m_remesasEscritas << id.trimmed();
                m_descripcionesEscritas << tRemesa.Descripcion;
            }
            else
                m_fechaNueva.removeAll(id.trimmed());
            totales.Talones += lngNumTalones;
            totales.Importe += m_sumaBloque;
        } else {
            m_remesasInexistentes << id.trimmed();
        }
        lngNumTalones = 0;
        lngNumRegistros = 0;
        m_sumaBloque = Importe();
        if (m_controles)
            m_controles->procesarEventos();
        if (!gblnContinuarExportacion)
            break;
    }

    if (!gblnContinuarExportacion) {
        // The partial file goes with `envio`: a cancelled send leaves no
        // file and records nothing.
        agregar(QStringLiteral("Exportación Interrumpida por el Usuario.") + kCrLf);
        if (m_controles)
            m_controles->fijarProgreso(1000);
        totales.cancelada = true;
        return totales;
    }
    // Every remittance went away meanwhile: a file of no block is no send.
    if (m_remesasEscritas.isEmpty())
        sinRemesas(ids);

    volcar();
    escritor.terminar();
    envio.asentar();
    copia.asentar();
    paso("escrito");

    // The send is recorded in one transaction: its history rows, the process
    // dates and its row of the journal of sends in progress, which holds what
    // a run after a crash needs to finish it. That row alone says that the
    // send was recorded.
    EnviosEnCurso::Fila fila = filaDelEnvio(envio, copia);
    fila.huella = huella.texto();
    QList<std::pair<double, QVariant>> fechasAnteriores;
    {
        TransaccionBD t;
        // Under the write lock no other send can be recorded until this one
        // is. A send then in progress and complete now is one of them too:
        // nothing tells it from another recorded under its number since.
        // One this Generar's own recovery finished holds it, whether or not
        // its row could go, and one it finished or marked is told as such,
        // not as another workstation's.
        QStringList enviadas;
        QStringList completadasAqui;
        QStringList marcadasAqui;
        const auto deFilas = [](const QSet<QString>& envios, const QStringList& tokens) {
            return std::any_of(envios.cbegin(), envios.cend(), [&tokens](const QString& previo) {
                return std::any_of(tokens.cbegin(), tokens.cend(),
                                   [&previo](const QString& token) { return previo.contains(token + QLatin1Char(':')); });
            });
        };
        for (qsizetype i = 0; i < m_remesasEscritas.size(); ++i) {
            const QSet<QString>& antes = m_envios.value(m_remesasEscritas[i]);
            const QSet<QString> ahora = enviosDe(m_remesasEscritas[i]);
            const QString descripcion = m_descripcionesEscritas.value(i, m_remesasEscritas[i]);
            if (deFilas(antes, m_completadasAqui) || deFilas(ahora, m_completadasAqui))
                completadasAqui << descripcion;
            else if (antes.contains(ahora))
                continue;
            else if (deFilas(ahora, m_marcadasAqui))
                marcadasAqui << descripcion;
            else
                enviadas << descripcion;
        }
        if (!enviadas.isEmpty() || !completadasAqui.isEmpty() || !marcadasAqui.isEmpty()) {
            QStringList porQue;
            if (!completadasAqui.isEmpty())
                porQue << LoadResString(completadasAqui.size() == 1 ? 11579 : 11586)
                              .arg(completadasAqui.join(QStringLiteral("', '")));
            if (!marcadasAqui.isEmpty())
                porQue << LoadResString(marcadasAqui.size() == 1 ? 11548 : 11549)
                              .arg(marcadasAqui.join(QStringLiteral("', '")));
            if (!enviadas.isEmpty())
                porQue << LoadResString(enviadas.size() == 1 ? 11577 : 11578).arg(enviadas.join(QStringLiteral("', '")));
            throw Failure(ErrBD::General, QStringLiteral("CExportImport"), porQue.join(QLatin1Char(' ')));
        }
        // A remittance another workstation changed while its block was
        // written would count as sent with what the file does not carry.
        QStringList cambiadas;
        const bool otraEmpresa = empresaAhora() != empresaLeida;
        for (qsizetype i = 0; i < m_remesasEscritas.size(); ++i)
            if (otraEmpresa
                || documentosRemesa(m_remesasEscritas[i].toDouble(), blnExportarImagenes)
                       != m_documentosEscritos.value(m_remesasEscritas[i]))
                cambiadas << m_descripcionesEscritas.value(i, m_remesasEscritas[i]);
        if (!cambiadas.isEmpty())
            throw Failure(ErrBD::General, QStringLiteral("CExportImport"),
                          LoadResString(cambiadas.size() == 1 ? 11527 : 11528).arg(cambiadas.join(QStringLiteral("', '"))));
        EnviosEnCurso::crearTabla(*gdbDatos);
        // The row names its database by its id, given now to a database
        // that never recorded a send.
        fila.idBD = PuestoEnvio::reconocer(*gdbDatos, gdbDatos->ruta(), true).id;
        // The send file's one name is chosen once, under the write lock, and
        // its row keeps it from every other send: it is never given another.
        fila.envio = nombreLibre(m_nombreEnvio);
        // The copy's name is settled under the write lock: its history row
        // keeps it from every other send.
        strFicheroHistorico = nombreLibre(m_nombreCopia, fila.envio);
        QStringList omitidas;
        Coleccion colHistorico;
        colHistorico.Add(Reloj::hoy(), QStringLiteral("FechaGeneracion"));
        colHistorico.Add(strFicheroHistorico, QStringLiteral("Descripcion"));
        // A send that is not recorded must not reach the bank.
        if (CHistoricosDB().UpdateHistorico(colHistorico, m_remesasEscritas, &omitidas) == 0)
            throw Failure(ErrBD::General, QStringLiteral("CExportImport"), LoadResString(11452));
        m_remesasInexistentes << omitidas;
        for (const QString& id : std::as_const(omitidas)) {
            const qsizetype i = fila.remesas.indexOf(id);
            if (i >= 0) {
                fila.remesas.removeAt(i);
                fila.descripciones.removeAt(i);
            }
        }
        CRemesasDB remesas;
        for (const QString& id : std::as_const(m_fechaNueva)) {
            if (omitidas.contains(id))
                continue;
            const double dblId = id.toDouble();
            fechasAnteriores.append(
                {dblId, gdbDatos->consulta(QStringLiteral("SELECT FEmision FROM Remesas WHERE IdRemesa = ?"),
                                           {qint64(dblId)})
                            .value(0)});
            remesas.UpdateFechaRemesa(strFecha, dblId);
        }
        // The row just written: the transaction holds the write lock.
        fila.historico =
            gdbDatos->consulta(QStringLiteral("SELECT max(IdHistorico) FROM Historicos")).value(0).toLongLong();
        fila.copia = strFicheroHistorico;
        EnviosEnCurso::insertar(*gdbDatos, fila);
        paso("transaccion");
        t.commit();
    }
    enMarcha().insert(fila.token);
    paso("registrado");

    // Another workstation, taking this export for one that died, may end
    // the send as not confirmed (its clerk told it has no send file, and
    // where its history copy is), or claim it to finish it, whenever the
    // row's lock is let go: nothing more is named or taken back from here,
    // and its row stays as it is.
    const auto ajena = [&](const FilaAjena& a) {
        copia.conservar();
        if (a.estado == EnviosEnCurso::Estado::Ajena)
            envio.conservar();
        enMarcha().remove(fila.token);
        return Failure(a.number(), a.source(), a.description());
    };
    // A send to be marked whose mark could not be written stays pending: the
    // clerk hears why, and that the next look may mark it. Not marked for
    // want of its row (ended or claimed elsewhere meanwhile), it is looked
    // at again.
    const auto pendienteSinMarca = [&envio, &copia](const QString& sinMarca) {
        const QString envioAhora = QDir::toNativeSeparators(envio.ruta());
        const QString copiaAhora = QDir::toNativeSeparators(copia.ruta());
        if (sinMarca.isEmpty())
            return LoadResString(recuperacion::TextoNombreIncierto).arg(envioAhora, copiaAhora);
        return LoadResString(recuperacion::TextoMarcaSinAnotar)
            .arg(envioAhora, copiaAhora, recuperacion::sinPuntoFinal(sinMarca));
    };
    // The copy takes its name first, then the send file: a run after a
    // crash that finds the copy still temporary knows the send file has no
    // name either.
    try {
        strFicheroHistorico = nombrarCopia(copia, fila, m_nombreCopia.carpeta);
        paso("copia");
        strFicheroExport = nombrarEnvio(envio, fila, m_nombreEnvio.carpeta, true, [this](const char* e) { paso(e); });
        // The clerk's own name replaces only the file he agreed to replace:
        // another workstation may have given it to its send. A name of ours
        // another file holds is the send's only one: it is never given
        // another, and the send is marked.
        if (strFicheroExport.isEmpty() && !fila.elegido)
            throw NombreOcupado();
        if (strFicheroExport.isEmpty())
            throw Failure(ErrNum::FileIo, QStringLiteral("CExportImport"),
                          LoadResString(11523).arg(QDir::toNativeSeparators(fila.envio)));
        if (!envio.apartado().isEmpty())
            agregar(LoadResString(11556).arg(QDir::toNativeSeparators(fila.envio),
                                             QDir::toNativeSeparators(envio.apartado()))
                    + kCrLf);
    } catch (const NombradoSinAnotar& n) {
        // Its file has its name, which its row could not be made to say:
        // the send stays pending, its files as they are, and the next run
        // finds it named. Told written now, it would be marked once its
        // file went to the bank.
        envio.conservar();
        copia.conservar();
        enMarcha().remove(fila.token);
        throw Failure(n.number(), n.source(),
                      recuperacion::sinPuntoFinal(n.description()) + QLatin1Char('.')
                          + LoadResString(recuperacion::TextoNombradoSinAnotar)
                                .arg(QDir::toNativeSeparators(n.ruta), QDir::toNativeSeparators(strFicheroHistorico)));
    } catch (const FilaAjena& a) {
        throw ajena(a);
    } catch (const FicheroEnvioTemporal::NombreSinConfirmar& n) {
        // A file with its bytes has the name and cannot be confirmed as the
        // one written: it may reach the bank. The send stays recorded and is
        // marked, its files kept, and the clerk told to check with the bank.
        envio.conservar();
        copia.conservar();
        enMarcha().remove(fila.token);
        const QString motivo = recuperacion::sinPuntoFinal(n.description());
        std::optional<RecuperacionEnvios::SinFichero> marcado;
        QString sinMarca;
        try {
            marcado = recuperacion::marcarEnvio(fila, fila.reclamado,
                                                LoadResString(recuperacion::MotivoSinConfirmarNombrado), QString(),
                                                gdbDatos->ruta(), true);
        } catch (const Failure& fallo) {
            // Not marked now: it stays in progress, and the next recovery
            // finds the same file.
            sinMarca = fallo.description();
        }
        throw Failure(n.number(), n.source(),
                      motivo + QLatin1Char('.')
                          + (marcado ? LoadResString(recuperacion::TextoMarcadoSinConfirmar)
                                           .arg(QDir::toNativeSeparators(n.ruta), QDir::toNativeSeparators(marcado->copia))
                                     : pendienteSinMarca(sinMarca)));
    } catch (const NombreOcupado&) {
        // Its one name holds another file: marked as above, its copy kept;
        // its send file, never named, goes once it is marked.
        copia.conservar();
        enMarcha().remove(fila.token);
        const QString motivo = LoadResString(recuperacion::MotivoNombreOcupado).arg(QDir::toNativeSeparators(fila.envio));
        std::optional<RecuperacionEnvios::SinFichero> marcado;
        QString sinMarca;
        try {
            marcado = recuperacion::marcarEnvio(fila, fila.reclamado, motivo, QString(), gdbDatos->ruta(), true);
        } catch (const Failure& fallo) {
            // Not marked now: it stays in progress, and the next recovery
            // finds the same name taken.
            envio.conservar();
            sinMarca = fallo.description();
        }
        const QString dicho = motivo.left(1).toUpper() + motivo.mid(1) + QLatin1Char('.');
        throw Failure(ErrNum::FileIo, QStringLiteral("CExportImport"),
                      dicho
                          + (marcado ? LoadResString(recuperacion::TextoMarcadoNombreOcupado)
                                           .arg(QDir::toNativeSeparators(marcado->copia))
                                     : pendienteSinMarca(sinMarca)));
    } catch (const FicheroEnvioTemporal::NombreIncierto& n) {
        // The send file may have its name: its row and files stay for the
        // next run, which looks again, and the clerk hears that it stays
        // recorded and pending, not only why: he would send it again.
        envio.conservar();
        copia.conservar();
        enMarcha().remove(fila.token);
        const QString motivo = recuperacion::sinPuntoFinal(n.description());
        throw Failure(n.number(), n.source(),
                      motivo + QLatin1Char('.')
                          + LoadResString(recuperacion::TextoNombreIncierto)
                                .arg(QDir::toNativeSeparators(envio.ruta()), QDir::toNativeSeparators(copia.ruta())));
    } catch (const Failure& fallo) {
        // A naming that failed with an error that may pass, and was seen to
        // give no name, or that could not lock its row (another workstation
        // holds the database), changes nothing: the send stays recorded and
        // in progress with its files, for the next run to finish, as a
        // recovery leaves it in the same case. Any other failure leaves no
        // send file: the send is taken back, its copy with it, under the
        // row's lock and while the row is still this export's. Should that
        // fail, its row and its files stay for the next run to finish the
        // send, and the clerk hears why it failed. The copy goes back to its
        // temporary name first: a run cut short after the rows went leaves
        // no named copy without its row, only a leftover.
        const auto* deFichero = dynamic_cast<const FicheroEnvioTemporal::Fallo*>(&fallo);
        const bool pasajero = (deFichero && FicheroEnvioTemporal::pasajero(deFichero->error))
                              || dynamic_cast<const SinCerrojo*>(&fallo) != nullptr;
        if (!pasajero)
            paso("fallido");
        // His own file, moved aside for the send to take its name, gets it
        // back; where it cannot (another file took the name meanwhile), he
        // hears where it stays, the send taken back or not.
        const QString apartado = fila.elegido && !fila.envio.isEmpty()
                                     ? FicheroEnvioTemporal::devolverApartado(fila.temporal, fila.envio)
                                     : QString();
        const QString dondeQueda = apartado.isEmpty() ? QString()
                                                      : QLatin1Char(' ')
                                                            + LoadResString(recuperacion::TextoApartadoSinNombre)
                                                                  .arg(QDir::toNativeSeparators(fila.envio),
                                                                       QDir::toNativeSeparators(apartado));
        const QString motivo = recuperacion::sinPuntoFinal(fallo.description());
        // The clerk hears that the send stays recorded and pending, with
        // its files, not only why it failed: he would send it again.
        const auto dejar = [&](recuperacion::Texto texto) {
            envio.conservar();
            copia.conservar();
            enMarcha().remove(fila.token);
            return Failure(fallo.number(), fallo.source(),
                           motivo + QLatin1Char('.')
                               + LoadResString(texto).arg(QDir::toNativeSeparators(envio.ruta()),
                                                          QDir::toNativeSeparators(copia.ruta()))
                               + dondeQueda);
        };
        if (pasajero)
            throw dejar(recuperacion::TextoSinNombreOtraVez);
        // Nothing says its file never had its name: promised completion, it
        // could be marked by the next look.
        const recuperacion::Texto pendiente = dynamic_cast<const MarcaSinReponer*>(&fallo) != nullptr
                                                  ? recuperacion::TextoPendienteSinMarca
                                                  : recuperacion::TextoQuedaPendiente;
        std::optional<CerrojoFila> cerrojo;
        try {
            cerrojo.emplace(fila, SinBloqueo::Sigue);
        } catch (const FilaAjena& a) {
            throw ajena(a);
        }
        if (!cerrojo->tomado())
            throw dejar(pendiente);
        const bool copiaSinNombre = copia.volverATemporal(fila.temporalCopia);
        try {
            deshacerRegistro(fila.historico, fechasAnteriores, fila.token);
            cerrojo->confirmar();
        } catch (...) {
            throw dejar(pendiente);
        }
        enMarcha().remove(fila.token);
        paso("deshecho");
        // Known for its very file as the naming knows it: a share may have
        // numbered its node anew.
        using Identidad = FicheroEnvioTemporal::Identidad;
        if (!copiaSinNombre
            && Identidad::de(strFicheroHistorico).igual(copia.identidad(), Identidad::Igual::Escrito))
            QFile::remove(strFicheroHistorico);
        if (!dondeQueda.isEmpty())
            throw Failure(fallo.number(), fallo.source(), motivo + QLatin1Char('.') + dondeQueda);
        throw;
    }
    // Complete: its row went with the name.
    enMarcha().remove(fila.token);
    if (m_controles)
        m_controles->mostrarRutas(strFicheroExport, strFicheroHistorico);

    agregar(LoadResString(10736) + kCrLf + LoadResString(10737) + kCrLf + LoadResString(10737) + QStringLiteral(" en ")
            + kCrLf + QLatin1Char('\'') + strFicheroExport + QLatin1Char('\'') + kCrLf);
    if (!m_remesasInexistentes.isEmpty())
        agregar(LoadResString(11451) + m_remesasInexistentes.join(QStringLiteral(", ")) + kCrLf);
    if (m_controles)
        m_controles->fijarProgreso(1000);
    return totales;
}

void CExportImport::anotarEnviosConocidos(const QStringList& ids)
{
    // One recorded, finished, marked or found done after this is not the
    // clerk's choice, and the remittance is not sent twice. One sent before
    // may be sent again on purpose.
    QHash<QString, QSet<QString>> envios;
    for (const QString& id : ids)
        envios.insert(id.trimmed(), enviosDe(id));
    m_envios = std::move(envios);
    m_enviosAnotados = true;
}

void CExportImport::anotarTerminadas(const QStringList& ids, const QStringList& terminadas)
{
    for (const QString& id : ids)
        for (const QString& envio : enviosDe(id))
            if (std::any_of(terminadas.cbegin(), terminadas.cend(),
                            [&envio](const QString& token) { return envio.contains(token + QLatin1Char(':')); }))
                m_envios[id.trimmed()].insert(envio);
}

void CExportImport::sinRemesas(const QStringList& ids)
{
    throw Failure(ErrBD::SinRegistroActivo, QStringLiteral("CExportImport"),
                  LoadResString(11451) + ids.join(QStringLiteral(", ")));
}

void CExportImport::deshacerRegistro(qint64 historico, const QList<std::pair<double, QVariant>>& fechas,
                                     const QString& token)
{
    TransaccionBD t;
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Remesas_Historico WHERE IdHistorico = ?"), {historico});
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Historicos WHERE IdHistorico = ?"), {historico});
    for (const auto& [id, fecha] : fechas)
        gdbDatos->ejecutar(QStringLiteral("UPDATE Remesas SET FEmision = ? WHERE IdRemesa = ?"), {fecha, qint64(id)});
    EnviosEnCurso::borrar(*gdbDatos, token);
    t.commit();
}

EnviosEnCurso::Fila CExportImport::filaDelEnvio(const FicheroEnvioTemporal& envio, const FicheroEnvioTemporal& copia) const
{
    EnviosEnCurso::Fila f;
    f.token = QStringLiteral("%1%2")
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    f.fecha = Reloj::hoy();
    f.remesas = m_remesasEscritas;
    f.descripciones = m_descripcionesEscritas;
    const PuestoEnvio::IdentidadBD bd = PuestoEnvio::IdentidadBD::de(gdbDatos->ruta());
    f.maquina = bd.maquina;
    f.identidadBD = bd.identidad;
    f.rutaBD = bd.ruta;
    f.temporal = envio.ruta();
    f.temporalId = envio.identidad().texto();
    f.temporalCopia = copia.ruta();
    f.copiaId = copia.identidad().texto();
    // The folders it writes in, so that a recovery knows them from another
    // folder later at their path.
    f.idCarpeta = FicheroEnvioTemporal::Identidad::deCarpeta(QFileInfo(envio.ruta()).absolutePath()).texto();
    f.idCarpetaCopia = FicheroEnvioTemporal::Identidad::deCarpeta(QFileInfo(copia.ruta()).absolutePath()).texto();
    f.equipo = QSysInfo::machineHostName();
    f.carpetaCopia = m_nombreCopia.carpeta;
    f.raizCopia = m_nombreCopia.raiz;
    f.extensionCopia = m_nombreCopia.extension;
    f.carpeta = m_nombreEnvio.carpeta;
    f.raiz = m_nombreEnvio.raiz;
    f.extension = m_nombreEnvio.extension;
    f.elegido = m_nombreEnvio.elegido;
    f.sustituible = m_sustituible;
    f.reclamado = PuestoEnvio::proceso();
    return f;
}

std::function<void(const char*)>& CExportImport::alPaso()
{
    static std::function<void(const char*)> f;
    return f;
}

void CExportImport::paso(const char* nombre)
{
    if (alPaso())
        alPaso()(nombre);
}
