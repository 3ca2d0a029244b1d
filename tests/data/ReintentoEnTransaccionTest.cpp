/*
 * Makes an update that does not succeed inside an open transaction and checks that its clash
 * message is held back until the transaction ends, by commit or by the guard leaving scope.
 */
#include "BDDatosPrueba.h"
#include "MsgBox.h"
#include "ReintentoClave.h"
#include "TransaccionBD.h"

class ReintentoEnTransaccion : public BDDatosPrueba {};

// The clash message would hold the write lock while the user reads it.
TEST_F(ReintentoEnTransaccion, TheClashMessageInsideACallersTransactionWaitsForItsEnd)
{
    for (const bool confirmar : {true, false}) {
        MsgBox::reset();
        // Declared outside the inner block so that it outlives the transaction: the message is
        // expected after the block but before this object is destroyed.
        ReintentoClave reintento(AvisosChoque::UpdateRemesa);
        {
            TransaccionBD guarda;
            const bool escrito = reintento.ejecutar([&] {
                return gobjConexion->Execute(QStringLiteral("UPDATE Remesas SET Descripcion = ? WHERE IdRemesa = ?"),
                                             {QStringLiteral("otra"), 99}, true);
            });
            EXPECT_FALSE(escrito);
            EXPECT_TRUE(shown().isEmpty()) << "not while the transaction is open";
            MsgBox::nextAnswer(vb::vbOK);
            if (confirmar)
                guarda.commit();
        }
        ASSERT_EQ(shown().size(), 1) << confirmar;
        EXPECT_EQ(shown().first().title, QStringLiteral("Grabar Remesa"));
    }
}
