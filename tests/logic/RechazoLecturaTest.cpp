// The box that refuses a read names its amount as every grid shows it.

#include "RechazoLectura.h"

#include "Coleccion.h"
#include "TestSupport.h"

namespace {

class RechazoLecturaTest : public ZviTest {};

} // namespace

// Each row hands its amount to rechazar as text or as a number, and the newest box is compared
// word for word. An amount that can be read is regrouped and given two decimals, so 1234567,8
// appears as 1.234.567,80, while 12a, which is no number, passes through unchanged.
TEST_F(RechazoLecturaTest, TheRefusedReadsAmountIsShownWithItsThousands)
{
    const struct {
        const char* nombre;
        QVariant importe;
        const char* mostrado;
    } casos[] = {
        {"typed thousands", QStringLiteral("1234,56"), "1.234,56"},
        {"delivered as a number", QVariant(1234.56), "1.234,56"},
        {"millions", QStringLiteral("1234567,8"), "1.234.567,80"},
        {"small", QStringLiteral("12,5"), "12,50"},
        {"already shown form", QStringLiteral("1.234,56"), "1.234,56"},
        {"unreadable stays as delivered", QStringLiteral("12a"), "12a"},
    };
    TempFolder carpeta;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Coleccion d;
        d.Add(QStringLiteral("0049"), QStringLiteral("Entidad"));
        d.Add(c.importe, QStringLiteral("Importe"));
        d.Add(QStringLiteral("0000123"), QStringLiteral("NumDoc"));
        // The list of boxes may already hold those of earlier rows, so the count is taken before
        // the call and must grow by exactly one.
        const qsizetype antes = shown().size();
        MsgBox::nextAnswer(vb::vbOK);
        RechazoLectura::rechazar(carpeta.path(), d, QStringLiteral("Alta Masiva de Documentos"), nullptr);
        ASSERT_EQ(shown().size(), antes + 1);
        EXPECT_EQ(shown().last().text, QStringLiteral("El talón número 0000123 de ") + QString::fromLatin1(c.mostrado)
                                           + QStringLiteral(" euros leído por la lectora no se ha grabado. Vuelva a "
                                                            "pasarlo por la lectora."));
    }
}
