/*
 * Opens and closes the one file of a run, and builds the fixed-width records of a send from the
 * in-memory records, which the caller must have filled first. Finished lines gather in m_pendiente
 * and leave in large blocks, either to a writer or to one or two devices; with no output set they
 * are only checked and counted. Image bytes take a faster path that fills records inside that
 * buffer and, with a writer, leaves the hexadecimal digits to it. lngNumRegistros grows along the
 * way and ends up in the footer, which must therefore come last in its block.
 */
#include "CExportImport.h"

#include "ClassRegistry.h"
#include "EscritorEnvio.h"
#include "FicheroEnvioTemporal.h"
#include "HexadecimalEnSitio.h"
#include "LineaEnvio.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "TablaTextos.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kBytesPorRegistro36 = 54;
constexpr int kMaxSecuencia36 = 9999;

} // namespace

// Only the export's controls are set; m_importacion stays null.
CExportImport::CExportImport(ControlesExportacion* controles, const FiltroCaracteres* filtro)
    : m_controles(controles), m_filtro(filtro)
{
}

CExportImport::CExportImport(ControlesImportacion* controles, const FiltroCaracteres* filtro)
    : m_importacion(controles), m_filtro(filtro)
{
}

CExportImport::~CExportImport() = default;

// Files. ---------------------------------------------------------------------

bool CExportImport::Abrir_Fichero(const QString& strFichero)
{
    // The previous file is closed first, so a failed open leaves no file open rather than the old
    // one.
    Cerrar_Fichero();
    const QFileInfo info(strFichero);
    if (!info.exists() || !info.isFile())
        return false;
    auto f = std::make_unique<QFile>(strFichero);
    if (!f->open(QIODevice::ReadOnly)) {
        MsgBox::Show(QStringLiteral("Ruta de archivo Histórico incorrecta."), vb::vbInformation, LoadResString(10561));
        return false;
    }
    m_fichero = std::move(f);
    return true;
}

bool CExportImport::Abrir_Fichero_log(const QString& strFichero)
{
    Cerrar_Fichero();
    // Opened by hand because the mode 0600 must hold from the moment of creation; a file that
    // exists already is emptied but keeps its own permissions.
    const int fd = ::open(QFile::encodeName(strFichero).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    auto f = std::make_unique<QFile>(strFichero);
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!f->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    m_fichero = std::move(f);
    return true;
}

void CExportImport::Cerrar_Fichero()
{
    if (m_fichero)
        m_fichero->close();
    m_fichero.reset();
}

// Record writers. --------------------------------------------------------------

void CExportImport::emitir(QByteArrayView linea, bool contar)
{
    // With no output the line is dropped here, yet it is still counted below, so a checking pass
    // counts records as a writing pass does.
    if (m_salida || m_escritor) {
        m_pendiente.append(linea);
        if (m_pendiente.size() >= kVolcado)
            volcar();
    }
    if (contar)
        ++lngNumRegistros;
}

void CExportImport::volcar()
{
    // The writer gets the bytes together with the list of stretches still to be spelt out, because
    // the offsets in that list refer to this very block.
    if (m_escritor) {
        m_escritor->entregar(m_pendiente, m_hexadecimales);
        return;
    }
    // A short write is treated as a full disk, and the failure names whichever of the two files it
    // happened on. The buffer is emptied only once both have taken it whole.
    for (QIODevice* d : {m_salida, m_copia})
        if (d && d->write(m_pendiente) != m_pendiente.size())
            FicheroEnvioTemporal::fallar(ENOSPC, d == m_salida ? strFicheroExport : strFicheroHistorico);
    m_pendiente.clear();
}

QString CExportImport::filtrado(const QString& texto) const
{
    // Filtered into a copy: filtering the record itself again at every
    // record would convert an already converted character once more.
    return m_filtrar && m_filtro ? m_filtro->aplicar(texto) : texto;
}

// The whole name is compared, ignoring case, so the longer names that begin alike cannot be taken
// for the shorter one. No configured reader gives "S"; an unknown one gives "N".
QString CExportImport::LetraLectora(const QString& strLectora)
{
    const QString v = strLectora.toUpper();
    if (v == QLatin1String("LECTORA DE CHEQUES CON IMAGENES MASIVO"))
        return QStringLiteral("M");
    if (v == QLatin1String("LECTORA DE CHEQUES CON IMAGENES"))
        return QStringLiteral("I");
    if (v == QLatin1String("LECTORA DE CHEQUES CON IMAGENES MASIVO EXCELLA"))
        return QStringLiteral("E");
    if (v.isEmpty())
        return QStringLiteral("S");
    return QStringLiteral("N");
}

void CExportImport::Rellena_Cabeceras()
{
    const QString lectora = ClassRegistry()
                                .QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                          QStringLiteral("Lectora"))
                                .toString();
    // The filter is applied only to the company code and the two references; the account fields go
    // as they are.
    LineaEnvio l("10");
    l.texto(filtrado(tOrdenante.strIdOrdenante), 10, "código de la empresa")
        .blancos(12)
        .texto(tRemesa.IdTipo, 3, "tipo de remesa")
        .fecha(Reloj::hoy(), "fecha de creación")
        .fecha(tRemesa.FEmision, "fecha de proceso")
        .texto(tOrdenante.IBAN, 4, "IBAN de la cuenta de la empresa")
        .texto(tOrdenante.strEntidad, 4, "entidad de la cuenta de la empresa")
        .texto(tOrdenante.strOficina, 4, "oficina de la cuenta de la empresa")
        .texto(tOrdenante.strNumCuenta, 10, "número de la cuenta de la empresa")
        .texto(tOrdenante.strDC, 2, "dígitos de control de la cuenta de la empresa")
        .texto(filtrado(tRemesa.Referencia12), 12, "referencia de 12 de la remesa")
        .texto(filtrado(tRemesa.Referencia16), 16, "referencia de 16 de la remesa")
        .texto(LetraLectora(lectora), 1, "lectora");
    emitir(l.cerrar());
}

void CExportImport::rellenar_Detalle()
{
    const QString empresa = filtrado(tOrdenante.strIdOrdenante);
    const QString cliente = filtrado(tBenef.idCliente);
    // A blank indicator is sent as one space, so the one-character field is given a full value
    // instead of an empty one.
    const QString timbre = tTalon.IndCobroTimbre.trimmed().isEmpty() ? QStringLiteral(" ") : tTalon.IndCobroTimbre;
    LineaEnvio l("20");
    l.texto(empresa, 10, "código de la empresa")
        .texto(cliente, 12, "código del cliente")
        .ceros(tTalon.NumDoc, 7, "número de documento")
        .texto(tTalon.CheckNumDoc, 1, "dígito de control del número de documento")
        .texto(tBenef.IBAN, 4, "IBAN de la cuenta del cliente")
        .texto(tBenef.strEntidad, 4, "entidad de la cuenta del cliente")
        .texto(tBenef.strOficina, 4, "oficina de la cuenta del cliente")
        .texto(tBenef.strNumCuenta, 10, "número de la cuenta del cliente")
        .texto(tBenef.strDC, 2, "dígitos de control de la cuenta del cliente")
        .texto(tTalon.TipoDoc, 4, "código de documento")
        .texto(tTalon.CheckTipoDoc, 1, "dígito de control del código de documento")
        .importe(Importe::deCentimos(qAbs(tTalon.Importe.centimos())), 13, "importe del documento")
        .fecha(tTalon.FecVto, "fecha de vencimiento", true)
        .texto(timbre, 1, "indicador de cobro de timbre")
        .texto(filtrado(tBenef.RefCli), 12, "referencia del cliente");
    emitir(l.cerrar());

    // Record 25 is written when at least one of the four contact fields is more than blanks. It
    // repeats the company and customer codes, which tie it to the record 20 just emitted.
    const bool contacto = !tBenef.NombreCli.trimmed().isEmpty() || !tBenef.Telefono.trimmed().isEmpty()
                          || !tBenef.Movil.trimmed().isEmpty() || !tBenef.Email.trimmed().isEmpty();
    if (!contacto)
        return;
    LineaEnvio c("25");
    c.texto(empresa, 10, "código de la empresa")
        .texto(cliente, 12, "código del cliente")
        .texto(filtrado(tBenef.NombreCli), 35, "nombre del cliente")
        .derecha(tBenef.Telefono, 9, "teléfono del cliente")
        .derecha(tBenef.Movil, 9, "móvil del cliente")
        .texto(filtrado(tBenef.Email), 62, "correo electrónico del cliente");
    emitir(c.cerrar());
}

// The sign travels in its own column and the amount without it: -1250 cents becomes "-" followed
// by the amount for 1250, and zero takes "+".
void CExportImport::rellenar_MultiRefer()
{
    LineaEnvio l("30");
    l.texto(filtrado(tOrdenante.strIdOrdenante), 10, "código de la empresa")
        .texto(filtrado(tBenef.idCliente), 12, "código del cliente")
        .texto(filtrado(tMultirefer.NumFact), 12, "número de factura")
        .texto(filtrado(tMultirefer.Concepto), 50, "concepto de la referencia")
        .texto(tMultirefer.Importe.centimos() < 0 ? QStringLiteral("-") : QStringLiteral("+"), 1, "signo")
        .importe(Importe::deCentimos(qAbs(tMultirefer.Importe.centimos())), 13, "importe de la referencia");
    emitir(l.cerrar());
}

// Announces the image that the records 36 carry. `sizeAnverso` must be the size later given to
// Rellenar_Anverso, which refuses an image whose bytes do not add up to it.
void CExportImport::Rellenar_Imagen(qint64 sizeAnverso)
{
    LineaEnvio l("35");
    l.texto(filtrado(tOrdenante.strIdOrdenante), 10, "código de la empresa")
        .texto(filtrado(tBenef.idCliente), 12, "código del cliente")
        .ceros(tTalon.NumDoc, 7, "número de documento")
        .texto(tTalon.CheckNumDoc, 1, "dígito de control del número de documento")
        .texto(tBenef.strEntidad, 4, "entidad de la cuenta del cliente")
        .texto(tBenef.strOficina, 4, "oficina de la cuenta del cliente")
        .texto(tBenef.strNumCuenta, 10, "número de la cuenta del cliente")
        .texto(tTalon.TipoDoc, 4, "código de documento")
        .ceros(tTalon.NumDoc, 7, "número de documento")
        .blancos(10)
        .ceros(QString::number(sizeAnverso), 9, "tamaño de la imagen del anverso");
    emitir(l.cerrar());
}

QString CExportImport::ByteToString(const QByteArray& bytString)
{
    // The last byte is left out: three bytes give two characters, and one byte or none gives an
    // empty string. The cast to unsigned keeps bytes from 0x80 upwards as characters 128 to 255
    // instead of negative values.
    QString s;
    for (qsizetype i = 0; i + 1 < bytString.size(); ++i)
        s.append(QChar(static_cast<unsigned char>(bytString.at(i))));
    return s;
}

// Refuses beforehand, without reading the image, what Rellenar_Anverso would refuse halfway
// through: a size the stored bytes cannot cover, too many records, or a prefix field that does not
// fit.
void CExportImport::comprobarAnverso(qint64 sizeAnverso, qint64 bytesGuardados)
{
    if (sizeAnverso < 0 || bytesGuardados < sizeAnverso)
        LineaEnvio::rechazar("tamaño de la imagen del anverso", QString::number(sizeAnverso));
    // Rounds up to whole records: 55 bytes need (55 + 53) / 54 = 2. The largest image that fits is
    // 9999 * 54 = 539946 bytes.
    if ((sizeAnverso + kBytesPorRegistro36 - 1) / kBytesPorRegistro36 > kMaxSecuencia36)
        LineaEnvio::rechazar("secuencia de la imagen del anverso", QString::number(sizeAnverso));
    // The fields of the records 36 themselves.
    LineaEnvio l("36");
    // The line is never closed or emitted; adding the fields is enough for one that does not fit
    // to be refused. They must match the prefix built in Rellenar_Anverso.
    l.texto(filtrado(tOrdenante.strIdOrdenante), 10, "código de la empresa")
        .texto(filtrado(tBenef.idCliente), 12, "código del cliente")
        .texto(filtrado(tTalon.NumDoc + tTalon.CheckNumDoc), 8, "número de documento de la imagen")
        .texto(tBenef.strEntidad, 4, "entidad de la cuenta del cliente");
}

// Builds the prefix once as a template and copies it for each record, so only the sequence and the
// data change. With a writer, runs of whole records go through registrosEnteros; the bytes left
// over, and images without a writer, fill one record at a time. State is kept across pieces
// because a piece can end in the middle of a record.
void CExportImport::Rellenar_Anverso(qint64 sizeAnverso, const LectorTrozos& imgTalonAnv)
{
    LineaEnvio p("36");
    p.texto(filtrado(tOrdenante.strIdOrdenante), 10, "código de la empresa")
        .texto(filtrado(tBenef.idCliente), 12, "código del cliente")
        .texto(filtrado(tTalon.NumDoc + tTalon.CheckNumDoc), 8, "número de documento de la imagen")
        .texto(tBenef.strEntidad, 4, "entidad de la cuenta del cliente");
    // Offset of the four sequence digits; the data digits start four characters further on.
    const qsizetype prefijo = p.posicion();
    // The record is filled in place: prefix, sequence, 54 pairs of digits;
    // in place among the pending bytes when it goes to the files. The bytes
    // are copied into the first half of the digits' room and spelt out there
    // when the record closes, by the writer's thread when there is one.
    std::array<char, LineaEnvio::kLongitud + 2> plantilla{};
    const QByteArray cerrada = p.cerrar();
    std::memcpy(plantilla.data(), cerrada.constData(), plantilla.size());
    const bool aFicheros = m_salida || m_escritor;
    char* linea = plantilla.data();
    char* datos = linea + prefijo + 4;
    int secuencia = 0;
    int enRegistro = kBytesPorRegistro36; // a new record starts with the next byte
    bool abierto = false;                 // a record not yet closed
    qint64 leidos = 0;
    // Counts first, so the first record is 1, written "0001"; 37 gives "0037". Four digits hold no
    // more than 9999, which the callers make sure of beforehand.
    const auto numerar = [&](char* registro) {
        ++secuencia;
        char* const numero = registro + prefijo;
        numero[0] = char('0' + secuencia / 1000);
        numero[1] = char('0' + secuencia / 100 % 10);
        numero[2] = char('0' + secuencia / 10 % 10);
        numero[3] = char('0' + secuencia % 10);
    };
    const auto abrirRegistro = [&] {
        if (aFicheros) {
            // The position is kept as an offset because resize may move the buffer; `linea` and
            // `datos` are worked out again from it afterwards, and stay good only until the buffer
            // next changes.
            const qsizetype en = m_pendiente.size();
            m_pendiente.resize(en + qsizetype(plantilla.size()));
            linea = m_pendiente.data() + en;
            std::memcpy(linea, plantilla.data(), plantilla.size());
            datos = linea + prefijo + 4;
        }
        abierto = true;
    };
    // `n` whole records from `c`, closed at once: this thread writes the
    // first and packs the bytes of the rest at the end of their room; the
    // writer's thread builds them (registrosEnSitio). Most of an image goes
    // this way, in one copy.
    const auto registrosEnteros = [&](const char* c, qsizetype n) {
        constexpr qsizetype largo = qsizetype(std::tuple_size_v<decltype(plantilla)>);
        const qsizetype en = m_pendiente.size();
        // For three records of 152 characters the room is 456: the first record fills 0 to 151 and
        // the 108 bytes of the other two sit at 348 to 455. Built from the front, a record then
        // ends no later than where the next one's bytes begin.
        m_pendiente.resize(en + n * largo);
        char* const r = m_pendiente.data() + en;
        std::memcpy(r, plantilla.data(), size_t(largo));
        numerar(r);
        std::memcpy(r + prefijo + 4, c, size_t(kBytesPorRegistro36));
        std::memcpy(r + largo + (n - 1) * (largo - kBytesPorRegistro36), c + kBytesPorRegistro36,
                    size_t((n - 1) * kBytesPorRegistro36));
        // numerar counted the first record only; the rest are added here so that the next record
        // follows on.
        secuencia += int(n - 1);
        // Offsets into the pending block, not pointers, since the block may still grow and move.
        m_hexadecimales.push_back({qint32(en + prefijo + 4), kBytesPorRegistro36, qint32(en), qint32(largo),
                                   qint32(prefijo), qint32(n - 1)});
        lngNumRegistros += qint32(n);
        if (m_pendiente.size() >= kVolcado)
            volcar();
    };
    const auto cerrarRegistro = [&] {
        abierto = false;
        // Blanks the digit places that a short last record leaves: with 10 bytes, digits take 20
        // places and the other 88 become spaces. The raw bytes lie in the first 10, so they are
        // not touched; a full record blanks nothing.
        std::memset(datos + 2 * enRegistro, ' ', size_t(2 * (kBytesPorRegistro36 - enRegistro)));
        if (m_escritor)
            m_hexadecimales.push_back({qint32(datos - m_pendiente.constData()), enRegistro});
        else
            hexadecimalEnSitio(datos, enRegistro);
        // Without files the record sits in the template, and emitir counts it. With files it is
        // already among the pending bytes, so it is only counted here; passing it to emitir would
        // add it twice.
        if (!aFicheros) {
            emitir(QByteArrayView(linea, qsizetype(plantilla.size())));
            return;
        }
        ++lngNumRegistros;
        if (m_pendiente.size() >= kVolcado)
            volcar();
    };
    imgTalonAnv([&](const QByteArray& trozo) {
        leidos += trozo.size();
        // Checked before the piece is copied, so an image longer than announced stops at once.
        if (leidos > sizeAnverso)
            LineaEnvio::rechazar("tamaño de la imagen del anverso", QString::number(sizeAnverso));
        const char* c = trozo.constData();
        const char* const fin = c + trozo.size();
        while (c != fin) {
            // A full record is closed only when another byte arrives, or after the reading ends.
            // So 108 bytes give exactly two records, and an image of no bytes gives none.
            if (enRegistro == kBytesPorRegistro36) {
                if (abierto)
                    cerrarRegistro();
                if (m_escritor) {
                    // As many whole records as the piece holds, until the
                    // pending bytes are to be handed on.
                    const qsizetype hasta = (kVolcado - m_pendiente.size() + qsizetype(plantilla.size()) - 1)
                                            / qsizetype(plantilla.size());
                    // The smallest of three limits: whole records left in the piece, sequence
                    // numbers left, and records needed to reach kVolcado, at least one. A piece of
                    // 16384 bytes starting on a record boundary holds 303 whole records, and its
                    // last 22 bytes open a record that the next piece completes. Zero falls
                    // through to the single-record path, which also refuses an exhausted sequence.
                    const qsizetype n = std::min({qsizetype(fin - c) / kBytesPorRegistro36,
                                                  qsizetype(kMaxSecuencia36 - secuencia), std::max<qsizetype>(hasta, 1)});
                    if (n > 0) {
                        registrosEnteros(c, n);
                        c += n * kBytesPorRegistro36;
                        continue;
                    }
                }
                if (secuencia + 1 > kMaxSecuencia36)
                    LineaEnvio::rechazar("secuencia de la imagen del anverso", QString::number(secuencia + 1));
                abrirRegistro();
                numerar(linea);
                enRegistro = 0;
            }
            // The rest of this record's bytes, or of the piece, in one go.
            const qsizetype n = qMin<qsizetype>(kBytesPorRegistro36 - enRegistro, fin - c);
            std::memcpy(datos + enRegistro, c, size_t(n));
            c += n;
            enRegistro += int(n);
        }
    });
    // An image shorter than announced is refused too, as record 35 has already stated its size.
    if (leidos != sizeAnverso)
        LineaEnvio::rechazar("tamaño de la imagen del anverso", QString::number(sizeAnverso));
    // The last record, full or not, is still open here.
    if (abierto)
        cerrarRegistro();
}

void CExportImport::Rellenar_Pie(Importe dblSumaImportesExp)
{
    // Raised before the line is built, because the total printed in it must include the footer: a
    // block with a header and one record 20 gives 3.
    ++lngNumRegistros; // the footer counts itself
    LineaEnvio l("40");
    // The company code takes 22 places here, the room that the company and customer codes share in
    // the other records.
    l.texto(filtrado(tOrdenante.strIdOrdenante), 22, "código de la empresa")
        .importe(dblSumaImportesExp, 15, "suma de importes del bloque")
        .ceros(QString::number(lngNumTalones), 10, "número de documentos del bloque")
        .ceros(QString::number(lngNumRegistros), 10, "número de registros del bloque");
    // Not counted by emitir, as it was counted above.
    emitir(l.cerrar(), false);
}
