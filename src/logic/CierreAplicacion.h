#pragma once

/// The end of an orderly run as far as the database goes: the connection is
/// closed, the file gets the exit compaction and the shared connection is
/// released. The compaction shows its own failures; the run ends anyway.
namespace CierreAplicacion {

void cerrarBaseDatos();

} // namespace CierreAplicacion
