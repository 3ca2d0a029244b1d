#pragma once

// The bodies of the fuzz targets: each reads one input through the plain
// readers and returns "" or the broken rule it found. ./dev fuzz runs them
// under libFuzzer; the tests replay the kept inputs through them.

#include <QByteArray>
#include <QList>
#include <QString>

namespace ObjetivosFuzz {

using Objetivo = QString (*)(const QByteArray& entrada);

struct Entrada {
    const char* nombre; // also the folder of its inputs under tests/fuzz/corpus/
    Objetivo objetivo;
};

/// Regional settings, scripted message boxes and a folder for the files the
/// targets write; once per process.
void preparar();

/// INI reader and writer: the input is the file.
QString ini(const QByteArray& entrada);
/// Registry file: the input is the file.
QString registro(const QByteArray& entrada);
/// Side files (character filter, document types): the input is the file.
QString ficheros(const QByteArray& entrada);
/// Number and amount texts.
QString numeros(const QByteArray& entrada);
/// Date texts.
QString fechas(const QByteArray& entrada);
/// The customer file's lines: the input is the file.
QString clientes(const QByteArray& entrada);
/// The users-and-companies file's records: the input is the file.
QString empresas(const QByteArray& entrada);

const QList<Entrada>& todos();

} // namespace ObjetivosFuzz
