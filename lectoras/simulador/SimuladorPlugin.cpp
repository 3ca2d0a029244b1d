/*
 * Makes a new Simulador per call, or null when the context has no eventos.
 */
#include "SimuladorPlugin.h"

#include "Simulador.h"

std::unique_ptr<ModeloLectora> SimuladorPlugin::crearModelo(const ContextoLectora& contexto)
{
    // Simulador uses eventos without testing it.
    if (!contexto.eventos)
        return nullptr;
    return std::make_unique<Simulador>(contexto);
}
