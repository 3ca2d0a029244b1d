#include "SalidaPrograma.h"

#include <QCoreApplication>
#include <QThread>

namespace {
std::optional<int>& peticion()
{
    static std::optional<int> codigo;
    return codigo;
}
} // namespace

void SalidaPrograma::pedir(int codigo)
{
    if (!peticion())
        peticion() = codigo;
    // With no loop running (start-up, tests) main or the caller sees the
    // request itself; exit() would also stop every later loop at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(codigo);
}

std::optional<int> SalidaPrograma::pedida() { return peticion(); }
void SalidaPrograma::olvidar() { peticion().reset(); }
