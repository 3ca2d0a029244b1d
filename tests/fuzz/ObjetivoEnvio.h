#pragma once

// The body of the send-file reader's fuzz target: the input read as a whole
// send file and as a single record inside a sound block, by the import on
// an open database of the program's schema, each run in a transaction that
// is rolled back. Returns "" or the broken rule; a file without a valid
// header stores nothing, and the check's walk of the file in pieces hands on
// what its walk of the whole does. Header-only, so that the fuzz program and
// the exchange tests' replay share it.

#include "CExportImport.h"
#include "CodePage.h"
#include "Failure.h"
#include "RecorridoEnvio.h"
#include "TransaccionBD.h"
#include "cConexion.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace ObjetivoEnvio {

class Ventana : public ControlesImportacion {
public:
    void agregarIncidencias(const QString& t) override { texto += t; }
    void fijarIncidencias(const QString& t) override { texto = t; }
    QString incidencias() const override { return texto; }
    QString txtRemesa() const override { return QStringLiteral("FUZZ"); }
    void mostrarContadores(const ContadoresImportacion&) override {}
    QString texto;
};

inline qint64 contar(const char* sql)
{
    return gdbDatos->consulta(QString::fromUtf8(sql)).value(0).toLongLong();
}

/// Rows of every table an import may add to.
inline qint64 filasImportables()
{
    return contar("SELECT (SELECT count(*) FROM Remesas) + (SELECT count(*) FROM Talones) + "
                  "(SELECT count(*) FROM Clientes) + (SELECT count(*) FROM Cuentas_Cliente) + "
                  "(SELECT count(*) FROM Multireferencia) + (SELECT count(*) FROM LogImportaciones)");
}

/// Whether the input holds a send file's header: a line (ended by CR LF or
/// CR, holding no other LF) that begins "1056" and is 64 characters long
/// at least.
inline bool tieneCabecera(const QByteArray& bytes)
{
    for (QByteArray l : bytes.split('\r')) {
        if (l.startsWith('\n'))
            l.remove(0, 1);
        if (l.size() >= 64 && l.startsWith("1056") && !l.contains('\n'))
            return true;
    }
    return false;
}

/// What a walk of a send file hands on, a run of images as one however it
/// came.
struct Sucesos {
    QStringList lista;
    qint64 entregados = 0;           // the bytes of the lines handed on, their ends included
    std::optional<qint64> previstos; // what the walk told of them beforehand
    RecorridoEnvio::Destino destino()
    {
        return {[this](QByteArrayView l, qint64 inicio, int fin) {
                    lista << QStringLiteral("L%1:%2|%3").arg(inicio).arg(QString::fromLatin1(l.toByteArray().toHex())).arg(fin);
                    entregados += l.size() + fin;
                },
                [this](qint64 inicio, qint64 lineas) {
                    if (!lista.isEmpty() && lista.last().startsWith(QLatin1Char('I'))) {
                        const QStringList partes = lista.takeLast().mid(1).split(QLatin1Char(':'));
                        inicio = partes.at(0).toLongLong();
                        lineas += partes.at(1).toLongLong();
                    }
                    lista << QStringLiteral("I%1:%2").arg(inicio).arg(lineas);
                },
                [this](qint64 bytes) { previstos = bytes; }};
    }
};

/// The walk of `fichero` cut at `cortes` against its walk whole; "" or how
/// they differ.
inline QString compararRecorridos(QFile& fichero, const QList<qint64>& cortes)
{
    Sucesos entero, enPiezas;
    const RecorridoEnvio::Resultado esperado = RecorridoEnvio::recorrer(fichero, entero.destino());
    const auto r = RecorridoEnvio::recorrerEnPiezas(fichero, cortes, qsizetype(1) << 40, enPiezas.destino());
    QStringList cortados;
    for (const qint64 c : cortes)
        cortados << QString::number(c);
    const QString donde = QStringLiteral(" (cut at ") + cortados.join(QLatin1Char(' ')) + QLatin1Char(')');
    if (!r)
        return QStringLiteral("the walk in pieces gave up") + donde;
    if (*r != esperado)
        return QStringLiteral("the walk in pieces ends otherwise") + donde;
    if (esperado == RecorridoEnvio::Resultado::Completo && enPiezas.lista != entero.lista)
        return QStringLiteral("the walk in pieces hands on other lines") + donde;
    if (esperado == RecorridoEnvio::Resultado::Completo && enPiezas.previstos != enPiezas.entregados)
        return QStringLiteral("the walk in pieces foretold other bytes than it handed on") + donde;
    return QString();
}

/// One import of `bytes`; "" or what went wrong.
inline QString importar(const QByteArray& bytes, const QString& tipo)
{
    static QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("entrada.csb"));
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write the input");
        f.write(bytes);
    }
    Ventana ventana;
    CExportImport motor(&ventana);
    motor.arrClientes = QStringList{QString()};
    motor.arrOrdenantes = QStringList{QString()};
    motor.strTiposDocumento = QStringLiteral("01~02~43~77~82~83~90~91~");
    motor.strCuentasValidas = QStringLiteral("123~");
    if (!motor.Abrir_Fichero(ruta))
        return QStringLiteral("cannot open the input");
    for (const int piezas : {2, 3})
        if (const QString otro = compararRecorridos(*motor.fichero(), RecorridoEnvio::cortesPara(bytes.size(), piezas));
            !otro.isEmpty())
            return otro;
    TransaccionBD t;
    const qint64 antes = contar("SELECT count(*) FROM Talones");
    const qint64 filasAntes = filasImportables();
    QString fallo;
    try {
        motor.LeerImportacion(ruta, QStringLiteral("FUZZ"), tipo);
        const qint64 guardados = contar("SELECT count(*) FROM Talones") - antes;
        if (guardados != motor.lngTalonesImp)
            fallo = QStringLiteral("%1 documents stored, %2 counted").arg(guardados).arg(motor.lngTalonesImp);
        if (contar("SELECT count(*) FROM Talones WHERE Estado NOT IN (1, 3)") != 0)
            fallo = QStringLiteral("a document stored with a state other than 1 or 3");
        if (!tieneCabecera(bytes) && filasImportables() != filasAntes)
            fallo = QStringLiteral("rows stored from a file without a send file's header");
    } catch (const Failure& f) {
        fallo = QStringLiteral("failure %1 (%2): %3").arg(f.number()).arg(f.source(), f.description());
    }
    t.rollback();
    motor.Cerrar_Fichero();
    return fallo;
}

inline QString leer(const QByteArray& entrada)
{
    QString fallo = importar(entrada, QStringLiteral("ZVT"));
    if (!fallo.isEmpty())
        return QStringLiteral("whole file: ") + fallo;
    // The input as one record of a block.
    QByteArray bloque = "1056B01                   ZVT160326160326";
    bloque += QByteArray(150 - bloque.size(), ' ') + "\r\n";
    QByteArray registro = entrada.left(300);
    registro.replace('\r', ' ');
    bloque += registro + "\r\n40560";
    fallo = importar(bloque, QStringLiteral("OEN"));
    return fallo.isEmpty() ? QString() : QStringLiteral("one record: ") + fallo;
}

} // namespace ObjetivoEnvio
