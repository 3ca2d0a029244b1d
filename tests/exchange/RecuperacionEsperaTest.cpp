// How long the recovery of a send cut short waits for a temporary file that
// another process holds: the logon holds the main window only a moment.

#include "ArchivosEnvio.h"
#include "ExportacionHijasFixture.h"

#include <cerrno>

namespace {

class RecuperacionEspera : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        ArchivosEnvio::fijarBloquear(nullptr);
        ArchivosEnvio::fijarEsperaCerrojo(-1);
        ExportacionConHijas::TearDown();
    }
    /// The longest wait the lock's taker was allowed, in ms.
    static inline int s_mayorEspera = -1;
    static int ocupado(int, int)
    {
        s_mayorEspera = std::max(s_mayorEspera, ArchivosEnvio::esperaCerrojoVigente());
        errno = EWOULDBLOCK;
        return -1;
    }
};

TEST_F(RecuperacionEspera, AHeldTemporaryFileHoldsTheLogonOnlyItsMomentAndAnExportLonger)
{
    struct Caso {
        const char* nombre;
        CExportImport::Momento momento;
        int hasta;
    };
    for (const Caso& c : {Caso{"logon", CExportImport::Momento::Acceso, 500},
                          Caso{"export", CExportImport::Momento::Exportacion, ArchivosEnvio::kEsperaCerrojo}}) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        s_mayorEspera = -1;
        ArchivosEnvio::fijarBloquear(&ocupado);
        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes(c.momento);
        ArchivosEnvio::fijarBloquear(nullptr);
        EXPECT_EQ(hecho.pendientes.size(), 1);
        // The lock was asked for, and never given longer than the moment.
        EXPECT_GE(s_mayorEspera, 0);
        EXPECT_LE(s_mayorEspera, c.hasta);
    }
}

} // namespace
