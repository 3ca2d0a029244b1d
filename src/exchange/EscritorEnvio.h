#pragma once

#include "FicheroEnvioTemporal.h"
#include "HexadecimalEnSitio.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

/// Writes the blocks of a send to its files (the send file and its history
/// copy), each file on a thread of its own, so that the export goes on
/// reading images while the system copies and writes the blocks handed
/// before. The image bytes of a block are spelt out in hexadecimal first,
/// once for both files, on a thread of their own. A fixed set of blocks goes
/// round, so the memory does not grow with the send. Every few megabytes
/// another thread per file forces what was written to the disk, so that the
/// final flush waits for little: the disk's own cache takes longer to empty
/// the more it holds. Its threads end with it: it must end before the files
/// close, and the files are not touched elsewhere meanwhile.
class EscritorEnvio {
public:
    struct Destino {
        QIODevice* dispositivo = nullptr;
        QString ruta; // named in the failure
    };

    /// Starts one thread per file; `bloques` blocks of `capacidad` bytes
    /// are held besides the one being filled. Every block written is also
    /// added to `huella`, when given, on a thread of its own beside the
    /// files': it is the mark of what was written once terminar returns.
    EscritorEnvio(const QList<Destino>& destinos, qsizetype capacidad, int bloques,
                  FicheroEnvioTemporal::HuellaEnCurso* huella = nullptr);
    /// Stops the threads after the write under way; what was not written
    /// is left out (the files are then thrown away).
    ~EscritorEnvio();
    EscritorEnvio(const EscritorEnvio&) = delete;
    EscritorEnvio& operator=(const EscritorEnvio&) = delete;

    /// Hands the bytes of `bloque` to every file, once its `hexadecimales`
    /// are spelt out, and leaves in both empty ones of the same capacity,
    /// waiting for a block while all are being written. A failure of a
    /// file met meanwhile is raised, as a disk full.
    void entregar(QByteArray& bloque, std::vector<TramoHexadecimal>& hexadecimales);
    /// Waits until every block handed is written and each file is flushed
    /// to the disk, both files at once; raises the first file's failure.
    void terminar();

    /// Moments of the writing at which a test may hold it, as a slow folder
    /// would.
    enum class Momento {
        Escribiendo, ///< a file's thread is about to write a block
        Esperando,   ///< the export's thread must wait: every block is being written
    };
    /// Called, on the thread named, at every such moment; none by default.
    static std::function<void(Momento)>& observador();

private:
    struct Canal {
        QIODevice* dispositivo = nullptr; // none: the blocks go to `huella`
        FicheroEnvioTemporal::HuellaEnCurso* huella = nullptr;
        QString ruta;
        int descriptor = -1; // -1: not a file, nothing is forced on the way
        std::deque<int> cola; // blocks still to write, in order
        int error = 0; // errno of the first failure of this file
        qint64 escritos = 0;
        qint64 volcados = 0; // bytes whose writing to the disk was started
        qint64 asentados = 0; // bytes up to the last forcing asked
        bool asentar = false; // a forcing asked and not yet begun
        std::thread hilo;
        std::thread asiento;
    };
    /// The thread that spells out the blocks handed, in order, and passes
    /// them on to the files.
    void codificar();
    void escribir(Canal& c);
    void empezarVolcado(Canal& c, qint64 bytes);
    /// The forcing thread of `c`: forces the file to the disk whenever asked,
    /// until the end.
    void asentarPorTramos(Canal& c);
    /// Records the first failure of `c`; under m_mutex.
    void anotarError(Canal& c, int error);
    void pararHilos();
    /// Raises the failure of the first file that has one; under m_mutex.
    void fallarSiError() const;

    std::mutex m_mutex;
    std::condition_variable m_hayBloque; // for the encoding thread alone
    std::condition_variable m_hayTrabajo;
    std::condition_variable m_hayLibre;
    std::condition_variable m_hayAsiento;
    std::vector<QByteArray> m_bloques;
    std::vector<std::vector<TramoHexadecimal>> m_hexadecimales; // of each block
    std::deque<int> m_porCodificar; // blocks handed, in order
    bool m_codificados = false; // every block handed is passed on to the files
    std::thread m_codificador;
    std::vector<int> m_pendientes; // files a block is still to be written to
    std::vector<int> m_libres;
    std::vector<Canal> m_canales;
    bool m_fin = false;
    bool m_parar = false;
};
