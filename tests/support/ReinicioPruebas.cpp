/*
 * Keeps one ordered table that pairs a readable name with the call putting one piece of
 * process-wide state back. One entry point runs the calls from first to last, the other lists the
 * names without running anything, so an entry added to the table reaches both.
 */
#include "ReinicioPruebas.h"

#include "BaseDatos.h"
#include "CarpetaPrograma.h"
#include "Configuracion.h"
#include "ControlInactividad.h"
#include "CriteriosConsulta.h"
#include "FicherosWeb.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "Ocupacion.h"
#include "ReintentoClave.h"
#include "Reloj.h"
#include "SalidaPrograma.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "VariablesGlobales.h"

#include <functional>
#include <utility>

namespace {

// The busy timeout a fresh process has.
const int kEsperaInicial = BaseDatos::tiempoEspera();

// Built on the first call and kept for the rest of the process. The lambdas capture nothing, so no
// entry can outlive what it refers to; the busy timeout comes from kEsperaInicial, read at
// start-up before a test sets another.
const QList<std::pair<QString, std::function<void()>>>& lista()
{
    static const QList<std::pair<QString, std::function<void()>>> l{
        {QStringLiteral("shared variables of the run, string-table language"),
         [] { Globals::ReiniciarVariablesGlobales(); }},
        {QStringLiteral("document query criteria"), [] { gCriteriosConsulta.clear(); }},
        {QStringLiteral("reader factory"), [] { Globals::fijarFabricaLectora({}); }},
        {QStringLiteral("reader dialogs"), [] { Globals::fijarAbridorModal({}); }},
        {QStringLiteral("program folder"), [] { Tools::fijarCarpetaPrograma(QString()); }},
        {QStringLiteral("exit hook"), [] { Tools::fijarFinPrograma(nullptr); }},
        {QStringLiteral("exit request"), [] { SalidaPrograma::olvidar(); }},
        {QStringLiteral("URL hook"), [] { Globals::fijarAbridorURL({}); }},
        {QStringLiteral("busy timeout"), [] { BaseDatos::fijarTiempoEspera(kEsperaInicial); }},
        {QStringLiteral("forced key clashes"), [] { ReintentoClave::olvidarChoques(); }},
        {QStringLiteral("scripted dialogs"),
         [] {
             // The list of infractions is dropped here, whereas ZviTest::comprobarDialogos turns
             // each one into a test failure.
             MsgBox::fijarPresentador(nullptr);
             MsgBox::setScripted(true);
             MsgBox::setStrict(true);
             MsgBox::reset();
             MsgBox::tomarInfracciones();
         }},
        {QStringLiteral("scripted windows"), [] { Ventanas::olvidar(); }},
        {QStringLiteral("open dialogs and transactions"), [] { Ocupacion::reiniciar(); }},
        {QStringLiteral("clock"), [] { Reloj::liberar(); }},
        {QStringLiteral("activity watch and its holders"), [] { ControlInactividad::reiniciar(); }},
        {QStringLiteral("where the pointer came to rest"), [] { fpSpread::olvidarPunteroDelPrograma(); }},
    };
    return l;
}

} // namespace

namespace ReinicioPruebas {

void todo()
{
    // An exception from one reset would end the loop and leave the later entries as the test left
    // them.
    for (const auto& [nombre, reiniciar] : lista())
        reiniciar();
}

QStringList nombres()
{
    QStringList out;
    for (const auto& entrada : lista())
        out << entrada.first;
    return out;
}

} // namespace ReinicioPruebas
