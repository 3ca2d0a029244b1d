// A libFuzzer target around one body of ObjetivosFuzz, chosen at build time.

#include "ObjetivosFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool listo = (ObjetivosFuzz::preparar(), true);
    (void)listo;
    const QString fallo = ObjetivosFuzz::ZVI_OBJETIVO(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!fallo.isEmpty()) {
        std::fprintf(stderr, "%s\n", fallo.toUtf8().constData());
        std::abort();
    }
    return 0;
}
