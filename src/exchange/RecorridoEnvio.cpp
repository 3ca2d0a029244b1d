#include "RecorridoEnvio.h"

#include "LectorLineasEnvio.h"

#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Resultado = RecorridoEnvio::Resultado;

// The walk reads the whole file: large reads, fewer calls to the system.
constexpr qsizetype kTrozo = qsizetype(1) << 19;

// Below this a piece does not pay for its thread.
constexpr qint64 kPiezaMinima = qint64(8) << 20;

constexpr int kPiezasMaximas = 4;

// A line of the send file holds no LF of its own.
bool tieneLF(QByteArrayView linea)
{
    return !linea.isEmpty() && std::memchr(linea.data(), '\n', size_t(linea.size()));
}

// The lines that begin before `hasta`, from where the reader stands; stops
// early once `basta` is set (another piece has settled the answer).
Resultado recorrerTramo(LectorLineasEnvio& lector, qint64 hasta, const RecorridoEnvio::Destino& destino,
                        const std::atomic<bool>& basta)
{
    QByteArrayView bytes;
    for (qint64 inicio = lector.posicion(); inicio < hasta && lector.leerVista(bytes); inicio = lector.posicion()) {
        if (tieneLF(bytes))
            return Resultado::FinesAjenos;
        if (RecorridoEnvio::esImagen(bytes)) {
            const qint64 mas = lector.pasarMientras(
                [](QByteArrayView l) { return RecorridoEnvio::esImagen(l) && !tieneLF(l); }, hasta);
            destino.imagenes(inicio, 1 + mas);
        } else {
            destino.linea(bytes, inicio, int(lector.posicion() - inicio - bytes.size()));
        }
        if (basta.load(std::memory_order_relaxed))
            break;
    }
    return lector.excedida() ? Resultado::FinesAjenos : Resultado::Completo;
}

// The file through a descriptor that every piece shares, each read at an
// offset of its own (a QFile moves the descriptor's one offset).
class LecturaPosicional : public QIODevice {
public:
    LecturaPosicional(int descriptor, qint64 tamano)
        : m_descriptor(descriptor), m_tamano(tamano)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_tamano; }
    bool seek(qint64 pos) override
    {
        if (!QIODevice::seek(pos))
            return false;
        m_pos = pos;
        return true;
    }

protected:
    qint64 readData(char* datos, qint64 maximo) override
    {
        ssize_t n;
        do
            n = ::pread(m_descriptor, datos, size_t(maximo), m_pos);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return -1;
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_descriptor;
    qint64 m_tamano;
    qint64 m_pos = 0;
};

// Where the first line at `corte` or after it begins; -1 when the line that
// holds `corte` is longer than a record can be, which refuses the file
// however it is read.
qint64 inicioDesde(QIODevice& origen, qint64 corte)
{
    // A line that ended just before the cut ended in CR LF at most two bytes
    // back; past the bound of a line, the line that holds the cut is too long.
    const qint64 desde = qMax<qint64>(0, corte - 2);
    if (!origen.seek(desde))
        return -1;
    const qsizetype ventana = LectorLineasEnvio::kLargoMaximo + 8;
    const QByteArray v = origen.read(ventana);
    const bool alFinal = desde + v.size() >= origen.size();
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v.at(i) != '\r')
            continue;
        if (i + 1 == v.size() && !alFinal)
            return -1; // the LF that may follow is past the bound anyway
        const qint64 inicio = desde + i + 1 + (i + 1 < v.size() && v.at(i + 1) == '\n' ? 1 : 0);
        if (inicio >= corte)
            return inicio;
    }
    return alFinal ? origen.size() : -1;
}

// One piece's walk, held until every piece is read.
struct Pieza {
    struct Suceso {
        qint64 inicio = 0;
        qint64 imagenes = 0; // a run of image records when not 0, else a line
        qsizetype desde = 0;
        qsizetype largo = 0;
        int fin = 0;
    };
    qint64 corte = 0;
    qint64 hasta = 0;
    qint64 inicio = -1;
    qint64 fin = -1;
    Resultado resultado = Resultado::Completo;
    bool apartada = false; // too much to hold, or not read: walked whole instead
    QByteArray bytes;
    std::vector<Suceso> sucesos;

    void leer(bool primera, int descriptor, qint64 tamano, qsizetype limite, std::atomic<bool>& basta)
    {
        try {
            LecturaPosicional origen(descriptor, tamano);
            inicio = primera ? 0 : inicioDesde(origen, corte);
            if (inicio < 0) {
                resultado = Resultado::FinesAjenos;
                basta = true;
                return;
            }
            origen.seek(inicio);
            // A small piece needs no large reads.
            const qint64 largo = qMin(hasta, tamano) - inicio + LectorLineasEnvio::kLargoMaximo + 8;
            LectorLineasEnvio lector(origen, LectorLineasEnvio::kLargoMaximo,
                                     qsizetype(qBound<qint64>(4096, largo, kTrozo)));
            qsizetype usado = 0;
            const auto cabe = [&](qsizetype mas) {
                usado += mas + qsizetype(sizeof(Suceso));
                if (usado <= limite)
                    return true;
                apartada = true;
                basta = true;
                return false;
            };
            const RecorridoEnvio::Destino recoger{
                [&](QByteArrayView l, qint64 desde, int finLinea) {
                    if (apartada || !cabe(l.size()))
                        return;
                    sucesos.push_back(Suceso{desde, 0, bytes.size(), l.size(), finLinea});
                    bytes.append(l);
                },
                [&](qint64 desde, qint64 lineas) {
                    if (!sucesos.empty() && sucesos.back().imagenes != 0) {
                        sucesos.back().imagenes += lineas;
                    } else if (!apartada && cabe(0)) {
                        sucesos.push_back(Suceso{desde, lineas, 0, 0, 0});
                    }
                }};
            resultado = recorrerTramo(lector, hasta, recoger, basta);
            fin = lector.posicion();
            if (resultado == Resultado::FinesAjenos)
                basta = true;
        } catch (...) {
            apartada = true;
            basta = true;
        }
    }
};

} // namespace

RecorridoEnvio::Resultado RecorridoEnvio::recorrer(QFile& fichero, const Destino& destino)
{
    fichero.seek(0);
    const std::atomic<bool> nunca{false};
    Resultado r;
    {
        LectorLineasEnvio lector(fichero, LectorLineasEnvio::kLargoMaximo, kTrozo);
        r = recorrerTramo(lector, std::numeric_limits<qint64>::max(), destino, nunca);
    }
    fichero.seek(0);
    return r;
}

std::optional<RecorridoEnvio::Resultado> RecorridoEnvio::recorrerEnPiezas(QFile& fichero, const QList<qint64>& cortes,
                                                                         qsizetype limite, const Destino& destino)
{
    const int descriptor = fichero.handle();
    const qint64 tamano = fichero.size();
    if (descriptor < 0)
        return std::nullopt;
    std::vector<Pieza> piezas(size_t(cortes.size()) + 1);
    for (size_t i = 0; i < piezas.size(); ++i) {
        piezas[i].corte = i == 0 ? 0 : cortes.at(qsizetype(i) - 1);
        piezas[i].hasta = i + 1 < piezas.size() ? cortes.at(qsizetype(i)) : std::numeric_limits<qint64>::max();
    }
    std::atomic<bool> basta{false};
    {
        std::vector<std::thread> hilos;
        hilos.reserve(piezas.size() - 1);
        try {
            for (size_t i = 1; i < piezas.size(); ++i)
                hilos.emplace_back([&, i] { piezas[i].leer(false, descriptor, tamano, limite, basta); });
        } catch (const std::system_error&) {
            // No thread to be had: the threads started stop, the file is
            // read whole.
            basta = true;
            for (std::thread& h : hilos)
                h.join();
            return std::nullopt;
        }
        piezas[0].leer(true, descriptor, tamano, limite, basta);
        for (std::thread& h : hilos)
            h.join();
    }
    for (const Pieza& p : piezas)
        if (!p.apartada && p.resultado == Resultado::FinesAjenos)
            return Resultado::FinesAjenos;
    // Each piece must end where the next begins, and the last at the end:
    // anything else (a read that failed) is left to the walk of the whole.
    for (size_t i = 0; i < piezas.size(); ++i) {
        const qint64 siguiente = i + 1 < piezas.size() ? piezas[i + 1].inicio : tamano;
        if (piezas[i].apartada || piezas[i].fin != siguiente)
            return std::nullopt;
    }
    if (destino.previstos) {
        qint64 bytes = 0;
        for (const Pieza& p : piezas) {
            bytes += p.bytes.size();
            for (const Pieza::Suceso& s : p.sucesos)
                bytes += s.fin;
        }
        destino.previstos(bytes);
    }
    for (const Pieza& p : piezas)
        for (const Pieza::Suceso& s : p.sucesos) {
            if (s.imagenes != 0)
                destino.imagenes(s.inicio, s.imagenes);
            else
                destino.linea(QByteArrayView(p.bytes.constData() + s.desde, s.largo), s.inicio, s.fin);
        }
    return Resultado::Completo;
}

QList<qint64> RecorridoEnvio::cortesPara(qint64 tamano, int piezas)
{
    if (piezas <= 0)
        piezas = int(qMin<qint64>(qMin(kPiezasMaximas, QThread::idealThreadCount()), tamano / kPiezaMinima));
    QList<qint64> cortes;
    for (int i = 1; i < piezas; ++i)
        if (const qint64 corte = tamano * i / piezas; corte > (cortes.isEmpty() ? 0 : cortes.last()))
            cortes << corte;
    return cortes;
}
