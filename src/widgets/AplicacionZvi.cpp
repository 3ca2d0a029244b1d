#include "AplicacionZvi.h"

#include "ManejoFallos.h"

AplicacionZvi::AplicacionZvi(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool AplicacionZvi::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (...) {
        ManejoFallos::tratarActual();
        return false;
    }
}
