#include "EscritorEnvio.h"

#include "FicheroEnvioTemporal.h"

#include <QFileDevice>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The disk writing of what was written is started every so many bytes, so
// that little is left for the final flush.
constexpr qint64 kTramoVolcado = qint64(2) << 20;
// And forced to the disk every so many bytes, beside the writing.
constexpr qint64 kTramoAsiento = qint64(32) << 20;
} // namespace

EscritorEnvio::EscritorEnvio(const QList<Destino>& destinos, qsizetype capacidad, int bloques,
                             FicheroEnvioTemporal::HuellaEnCurso* huella)
    : m_bloques(size_t(bloques)), m_hexadecimales(size_t(bloques)), m_pendientes(size_t(bloques), 0),
      m_canales(size_t(destinos.size()) + (huella ? 1 : 0))
{
    for (int i = 0; i < bloques; ++i) {
        m_bloques[size_t(i)].reserve(capacidad);
        m_libres.push_back(i);
    }
    for (qsizetype i = 0; i < destinos.size(); ++i) {
        m_canales[size_t(i)].dispositivo = destinos[i].dispositivo;
        m_canales[size_t(i)].ruta = destinos[i].ruta;
        if (auto* f = qobject_cast<QFileDevice*>(destinos[i].dispositivo))
            m_canales[size_t(i)].descriptor = f->handle();
    }
    // The mark is taken as the blocks go by, so the file is not read back.
    if (huella)
        m_canales.back().huella = huella;
    try {
        m_codificador = std::thread([this] { codificar(); });
        for (Canal& c : m_canales) {
            c.hilo = std::thread([this, &c] { escribir(c); });
            if (c.descriptor >= 0)
                c.asiento = std::thread([this, &c] { asentarPorTramos(c); });
        }
    } catch (...) {
        pararHilos();
        throw;
    }
}

EscritorEnvio::~EscritorEnvio()
{
    pararHilos();
}

void EscritorEnvio::pararHilos()
{
    {
        const std::lock_guard l(m_mutex);
        m_parar = true;
    }
    m_hayBloque.notify_one();
    m_hayTrabajo.notify_all();
    m_hayAsiento.notify_all();
    if (m_codificador.joinable())
        m_codificador.join();
    for (Canal& c : m_canales) {
        if (c.hilo.joinable())
            c.hilo.join();
        if (c.asiento.joinable())
            c.asiento.join();
    }
}

void EscritorEnvio::anotarError(Canal& c, int error)
{
    if (error != 0 && c.error == 0)
        c.error = error;
}

void EscritorEnvio::fallarSiError() const
{
    for (const Canal& c : m_canales)
        if (c.error != 0)
            FicheroEnvioTemporal::fallar(c.error, c.ruta);
}

std::function<void(EscritorEnvio::Momento)>& EscritorEnvio::observador()
{
    static std::function<void(Momento)> f;
    return f;
}

void EscritorEnvio::entregar(QByteArray& bloque, std::vector<TramoHexadecimal>& hexadecimales)
{
    if (bloque.isEmpty())
        return;
    std::unique_lock l(m_mutex);
    const auto conError = [this] {
        for (const Canal& c : m_canales)
            if (c.error != 0)
                return true;
        return false;
    };
    if (m_libres.empty() && observador()) {
        l.unlock();
        observador()(Momento::Esperando);
        l.lock();
    }
    m_hayLibre.wait(l, [&] { return !m_libres.empty() || conError(); });
    fallarSiError();
    const int k = m_libres.back();
    m_libres.pop_back();
    m_bloques[size_t(k)].swap(bloque);
    bloque.resize(0); // keeps its capacity
    m_hexadecimales[size_t(k)].swap(hexadecimales);
    hexadecimales.clear();
    m_pendientes[size_t(k)] = int(m_canales.size());
    m_porCodificar.push_back(k);
    l.unlock();
    // Waking a thread is dear: only the one that takes the block.
    m_hayBloque.notify_one();
}

void EscritorEnvio::codificar()
{
    for (;;) {
        int k = -1;
        {
            std::unique_lock l(m_mutex);
            m_hayBloque.wait(l, [&] { return m_parar || m_fin || !m_porCodificar.empty(); });
            if (m_parar)
                return;
            if (m_porCodificar.empty()) {
                m_codificados = true; // m_fin: nothing more is handed
                break;
            }
            k = m_porCodificar.front();
            m_porCodificar.pop_front();
        }
        // The block is this thread's alone until it is passed on.
        char* const bytes = m_bloques[size_t(k)].data();
        for (const TramoHexadecimal& t : m_hexadecimales[size_t(k)]) {
            if (t.copias == 0)
                hexadecimalEnSitio(bytes + t.desde, t.bytes);
            else
                registrosEnSitio(bytes + t.registro, t.largo, t.numero, t.desde - t.registro, t.bytes, t.copias);
        }
        {
            const std::lock_guard l(m_mutex);
            for (Canal& c : m_canales)
                c.cola.push_back(k);
        }
        m_hayTrabajo.notify_all();
    }
    m_hayTrabajo.notify_all();
}

void EscritorEnvio::terminar()
{
    {
        const std::lock_guard l(m_mutex);
        m_fin = true;
    }
    m_hayBloque.notify_one();
    m_hayTrabajo.notify_all();
    m_hayAsiento.notify_all();
    if (m_codificador.joinable())
        m_codificador.join();
    // A forcing under way may be the one that met the failure.
    for (Canal& c : m_canales) {
        if (c.hilo.joinable())
            c.hilo.join();
        if (c.asiento.joinable())
            c.asiento.join();
    }
    const std::lock_guard l(m_mutex);
    fallarSiError();
}

void EscritorEnvio::asentarPorTramos(Canal& c)
{
    for (;;) {
        {
            std::unique_lock l(m_mutex);
            m_hayAsiento.wait(l, [&] { return m_parar || m_fin || c.asentar; });
            if (m_parar || m_fin)
                return; // the final flush forces the rest
            c.asentar = false;
        }
        // Reports the failure of any write-back since the last one, once:
        // it is kept for the final check.
        const int error = ::fdatasync(c.descriptor) == 0 ? 0 : errno;
        if (error != 0) {
            {
                const std::lock_guard l(m_mutex);
                anotarError(c, error);
            }
            m_hayLibre.notify_one(); // raised at the next block handed
        }
    }
}

void EscritorEnvio::empezarVolcado(Canal& c, qint64 bytes)
{
#ifdef SYNC_FILE_RANGE_WRITE
    c.escritos += bytes;
    if (c.escritos - c.volcados < kTramoVolcado)
        return;
    auto* f = qobject_cast<QFileDevice*>(c.dispositivo);
    if (!f || f->handle() < 0 || !f->flush())
        return; // the final flush reports what fails
    // Only starts the writing: the data is on the disk after the final fsync.
    ::sync_file_range(f->handle(), c.volcados, c.escritos - c.volcados, SYNC_FILE_RANGE_WRITE);
    c.volcados = c.escritos;
    if (c.volcados - c.asentados >= kTramoAsiento) {
        c.asentados = c.volcados;
        {
            const std::lock_guard l(m_mutex);
            c.asentar = true;
        }
        m_hayAsiento.notify_all();
    }
#else
    Q_UNUSED(c);
    Q_UNUSED(bytes);
#endif
}

void EscritorEnvio::escribir(Canal& c)
{
    for (;;) {
        int k = -1;
        bool escribirlo = false;
        {
            std::unique_lock l(m_mutex);
            m_hayTrabajo.wait(l, [&] { return m_parar || m_codificados || !c.cola.empty(); });
            if (m_parar)
                return;
            if (c.cola.empty())
                break; // m_codificados: everything handed is written
            k = c.cola.front();
            c.cola.pop_front();
            escribirlo = c.error == 0;
        }
        int error = 0;
        if (escribirlo && !c.huella && observador())
            observador()(Momento::Escribiendo);
        if (escribirlo) {
            // Any short write is taken as the disk full, as the export always has.
            try {
                const QByteArray& b = m_bloques[size_t(k)];
                if (c.huella)
                    c.huella->anadir(b);
                else if (c.dispositivo->write(b) != b.size())
                    error = ENOSPC;
                else
                    empezarVolcado(c, b.size());
            } catch (...) {
                error = EIO;
            }
        }
        {
            const std::lock_guard l(m_mutex);
            anotarError(c, error);
            if (--m_pendientes[size_t(k)] == 0)
                m_libres.push_back(k);
        }
        m_hayLibre.notify_one();
    }
    // Each file's flush to the disk runs beside the other's.
    int error = 0;
    {
        const std::lock_guard l(m_mutex);
        if (c.error != 0)
            return;
    }
    if (auto* f = qobject_cast<QFileDevice*>(c.dispositivo)) {
        if (!f->flush())
            error = f->error() == QFileDevice::ResourceError ? ENOSPC : EIO;
        else if (f->handle() >= 0 && ::fsync(f->handle()) != 0)
            error = errno;
    }
    const std::lock_guard l(m_mutex);
    anotarError(c, error);
}
