#include "AplicacionZvi.h"

#include "ManejoFallos.h"
#include "OrigenTeclas.h"
#include "TeclasSostenidas.h"

AplicacionZvi::AplicacionZvi(int& argc, char** argv)
    : QApplication(argc, argv)
{
    ManejoFallos::fijarAntesDelAviso([] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    OrigenTeclas::seguir();
    // A key held is known from the first one the window system sends.
    TeclasSostenidas::seguir();
}

AplicacionZvi::~AplicacionZvi()
{
    ManejoFallos::fijarAntesDelAviso({});
}

bool AplicacionZvi::notify(QObject* receptor, QEvent* evento)
{
    try {
        const OrigenTeclas::Entrega entrega(receptor, evento);
        if (entrega.atendida())
            return true;
        return QApplication::notify(receptor, evento);
    } catch (...) {
        ManejoFallos::tratarActual();
        return false;
    }
}
