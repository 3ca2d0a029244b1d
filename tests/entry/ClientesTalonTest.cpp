/*
 * Exercises the customer half of the cheque-entry window through real key presses and clicks:
 * looking a customer up by key, finding the holders of a typed account, and choosing both from the
 * panel. Each test opens the window with abrir on a remittance whose type decides which bank's
 * accounts fit, then compares the boxes with the customers and accounts stored by SetUp. An
 * expected message box has to be queued with espera before the action that raises it, and shown()
 * tells afterwards which boxes appeared.
 */
#include "EntradaFixture.h"

#include "fpSpread.h"

#include <QToolButton>

namespace {

class ClientesTalon : public EntradaFixture {
protected:
    /// Types `clave` into the key box and leaves it.
    void clave(const QString& clave)
    {
        // The selection and Backspace empty the box first, so a key loaded or typed earlier does
        // not mix with the new one. Leaving through salir matters: the customer is looked up and
        // the account's ownership checked when the focus goes.
        w->txtClaveCli->setFocus();
        w->txtClaveCli->selectAll();
        QTest::keyClick(w->txtClaveCli, Qt::Key_Backspace);
        QTest::keyClicks(w->txtClaveCli, clave);
        salir(w->txtClaveCli);
    }
    /// Types a whole account into the four boxes.
    void teclearCuenta(const QString& c)
    {
        // Cuts the 20 digits as 4 + 4 + 2 + 10, so cuentaUno() gives 0049, 1500, its two check
        // digits and 1234567890. The braced list needs four pairs of one type, so the boxes must
        // share theirs.
        for (const auto& [caja, parte] : {std::pair{w->txtEntidad, c.mid(0, 4)}, std::pair{w->txtOficina, c.mid(4, 4)},
                                          std::pair{w->txtDC, c.mid(8, 2)}, std::pair{w->txtNumCuenta, c.mid(10)}}) {
            caja->setFocus();
            caja->selectAll();
            QTest::keyClick(caja, Qt::Key_Backspace);
            QTest::keyClicks(caja, parte);
            // A full box moves the focus on through pending work; delivering it here keeps a late
            // move from interfering with the next box.
            entregarPendientes();
        }
    }
    // Joined without separators to compare directly with the 20-digit accounts of the fixture. A
    // half-filled account comes out shorter, as the bare "9163" of a preset entity.
    QString cuentaEnCajas() const
    {
        return w->txtEntidad->text() + w->txtOficina->text() + w->txtDC->text() + w->txtNumCuenta->text();
    }
    // espera compares the whole text, so the carriage return between the two sentences is part of
    // what is checked.
    static const QString& pregunta11381()
    {
        static const QString t = QStringLiteral("La Cuenta seleccionada actualmente pertenece a otro cliente.\r"
                                                "¿Desea mantener esta Cuenta y Cliente?");
        return t;
    }
};

TEST_F(ClientesTalon, AKeyWithOneAccountFillsItWhereTheRemittanceTakesIt)
{
    abrir(kOEN);
    clave(QStringLiteral("UNO"));
    EXPECT_EQ(w->txtNombreCli->text(), QStringLiteral("CLIENTE UNO"));
    EXPECT_EQ(w->txtTelefonoCli->text(), QStringLiteral("912345678"));
    EXPECT_EQ(cuentaEnCajas(), cuentaUno());
    // An account brought by the key does not count as typed, unlike one entered by hand or loaded
    // with a document.
    EXPECT_FALSE(w->mblnCuentaTecleada);
    EXPECT_TRUE(w->CmdxAceptar->isEnabled());

    // abrir builds the new window before its assignment releases the old one, so without this
    // reset both would exist for a moment.
    w.reset();
    abrir(kZVT);
    clave(QStringLiteral("UNO"));
    EXPECT_EQ(w->txtNombreCli->text(), QStringLiteral("CLIENTE UNO"));
    EXPECT_EQ(cuentaEnCajas(), QStringLiteral("9163")) << "another bank's account does not fit";

    w.reset();
    abrir(kSR);
    clave(QStringLiteral("UNO"));
    EXPECT_EQ(cuentaEnCajas(), QString()) << "the bag never takes the key's account";
}

// The quote would end an SQL literal, and % and _ are LIKE wildcards. As a pattern, "O'B%" would
// match the stored "O'B%_1"; compared as plain text it matches no customer.
TEST_F(ClientesTalon, AKeyWithQuotesAndWildcardsIsLookedUpAsTyped)
{
    abrir(kOEN);
    clave(QStringLiteral("O'B%_1"));
    EXPECT_EQ(w->txtNombreCli->text(), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(cuentaEnCajas(), cuentaRara());
    w.reset();
    abrir(kOEN);
    clave(QStringLiteral("O'B%"));
    EXPECT_EQ(w->txtNombreCli->text(), QString()) << "a wildcard finds nobody";
    EXPECT_EQ(cuentaEnCajas(), QString());
}

TEST_F(ClientesTalon, AnAccountWithOneHolderBringsItsCustomer)
{
    abrir(kOEN);
    clave(QStringLiteral("VARIAS"));
    ASSERT_TRUE(w->fraListaCliente->isVisible()) << "several accounts and a preset account open the choice";
    QTest::mouseClick(w->cmdxCancelarCliente, Qt::LeftButton);
    EXPECT_TRUE(w->fraTalon->isVisible());
    // cuentaUno() is stored for one customer only, so the complete account settles the key by
    // itself, with neither panel nor question.
    teclearCuenta(cuentaUno());
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("UNO")) << "replaces the key typed before";
    EXPECT_EQ(w->txtNombreCli->text(), QStringLiteral("CLIENTE UNO"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ClientesTalon, AnAccountWithTwoHoldersOpensTheirChoiceButNotWhileLoading)
{
    abrir(kOEN);
    // The same account is stored twice, for COMP1 and COMP2, hence the two rows expected below.
    teclearCuenta(cuentaCompartida());
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    EXPECT_EQ(w->sprClientes->MaxRows(), 2);
    EXPECT_FALSE(w->sprCtasCli->isVisible()) << "customer-only layout";
    EXPECT_EQ(w->cmdxAceptarCliente->text(), QStringLiteral("&Aceptar"));
    // The accelerator moves to the panel's button while the panel is open, so the two Aceptar
    // buttons do not compete for the same shortcut.
    EXPECT_EQ(w->CmdxAceptar->text(), QStringLiteral("Aceptar"));
    // Column first, then row: row 2 is COMP2. The Click signal is emitted by hand to stand for the
    // user's click on that cell.
    w->sprClientes->SetActiveCell(1, 2);
    emit w->sprClientes->Click(1, 2);
    QTest::mouseClick(w->cmdxAceptarCliente, Qt::LeftButton);
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("COMP2"));
    EXPECT_EQ(cuentaEnCajas(), cuentaCompartida()) << "the account stays";
    EXPECT_TRUE(w->fraTalon->isVisible());
    // The panel is hidden again, so isVisible() would be false whatever the layout; isVisibleTo
    // asks whether the accounts would show along with it.
    EXPECT_TRUE(w->sprCtasCli->isVisibleTo(w->fraListaCliente)) << "the standard layout is back";
    EXPECT_EQ(foco(), w->txtNumImporte);

    // A stored document on such an account opens without the choice.
    w.reset();
    // Account row 5 is COMP1's entry for the shared account, so the document itself already says
    // which holder it means.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET IdCuentaCliente = 5 WHERE IdTalon = 100"));
    abrir(kOET, kTalonOET);
    EXPECT_TRUE(w->fraTalon->isVisible());
    EXPECT_FALSE(w->fraListaCliente->isVisible());
}

TEST_F(ClientesTalon, TheOwnershipQuestionKeepsOrReplacesATypedAccount)
{
    // Both answers start from the same stored document, with a customer and a typed account that
    // do not belong together.
    for (const int respuesta : {vb::vbYes, vb::vbNo}) {
        SCOPED_TRACE(respuesta == vb::vbYes ? "Yes" : "No");
        abrir(kOET, kTalonOET);
        clave(QStringLiteral("UNO"));
        teclearCuenta(cuentaCompartida());
        ASSERT_TRUE(w->fraListaCliente->isVisible());
        // Escape leaves the panel without choosing: UNO stays as key beside an account held only
        // by COMP1 and COMP2, the mismatch the question is about.
        QTest::keyClick(w->sprClientes, Qt::Key_Escape);
        ASSERT_TRUE(w->fraTalon->isVisible());
        EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("UNO"));
        ASSERT_TRUE(w->mblnCuentaTecleada);
        espera(pregunta11381(), respuesta);
        // Going in and out of the key box without editing it is enough to raise the question, so
        // its answer is queued beforehand.
        salir(w->txtClaveCli);
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().first().icon, vb::vbQuestion);
        EXPECT_EQ(cuentaEnCajas(), respuesta == vb::vbYes ? cuentaCompartida() : cuentaUno());
        EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("UNO"));
        w.reset();
        // Clears the record of boxes, so that the second pass counts only its own question.
        MsgBox::reset();
    }
}

TEST_F(ClientesTalon, GenericKeyDisablesTheDetailsAndReenteringTheLoadedKeyIsNoChange)
{
    abrir(kOET, kTalonOET);
    // UNO is already the customer of document 100, so retyping it must neither mark a change nor
    // enable saving.
    clave(QStringLiteral("UNO"));
    EXPECT_FALSE(w->mblnModificado);
    EXPECT_FALSE(w->CmdxAceptar->isEnabled());
    clave(QStringLiteral("generico"));
    EXPECT_FALSE(w->FraCliente->isEnabled());
    // A child of a disabled widget is disabled too, so the key box has to stay outside FraCliente;
    // otherwise the user could not leave the generic key again.
    EXPECT_TRUE(w->txtClaveCli->isEnabled());
    EXPECT_TRUE(w->mblnModificado);
    clave(QStringLiteral("NUEVO"));
    EXPECT_TRUE(w->FraCliente->isEnabled());
    EXPECT_EQ(w->txtNombreCli->text(), QStringLiteral("CLIENTE UNO")) << "an unknown key leaves the details";
}

TEST_F(ClientesTalon, PhonesTakeDigitsOnly)
{
    abrir(kOEN);
    // The point, the letter and the comma are dropped one by one as they are typed, leaving 9, 1,
    // 2 and 3.
    teclear(w->txtTelefonoCli, QStringLiteral("91.2a,3"));
    EXPECT_EQ(w->txtTelefonoCli->text(), QStringLiteral("9123"));
    EXPECT_TRUE(w->CmdxAceptar->isEnabled());
}

TEST_F(ClientesTalon, ChoicePanelOverAllCustomersWithPreselection)
{
    abrir(kOEN);
    // setText puts the key in without typing or leaving the box, so the panel's button is what
    // acts on it.
    w->txtClaveCli->setText(QStringLiteral("VARIAS"));
    QTest::mouseClick(w->cmdSelCliente, Qt::LeftButton);
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    EXPECT_TRUE(w->sprCtasCli->isVisible()) << "no account typed: customers and accounts";
    EXPECT_EQ(w->sprClientes->MaxRows(), 6);
    // Reads the key at the active row instead of assuming a row number, so the order of the list
    // does not matter here.
    EXPECT_EQ(w->sprClientes->GetText(1, w->sprClientes->ActiveRow()), QStringLiteral("VARIAS"));
    EXPECT_EQ(w->lblCodCli->text(), QStringLiteral("VARIAS"));
    EXPECT_EQ(w->sprCtasCli->MaxRows(), 2);
    EXPECT_EQ(w->lblCtaCli->text(), conPuntos(cuentaVarias1())) << "the first account without a match";
    EXPECT_TRUE(w->cmdxAceptarCliente->isEnabled());
    // Moving in the accounts selects.
    w->sprCtasCli->setFocus();
    w->sprCtasCli->SetActiveCell(1, 1);
    QTest::keyClick(w->sprCtasCli, Qt::Key_Down);
    EXPECT_EQ(w->lblCtaCli->text(), conPuntos(cuentaVarias2()));
    QTest::mouseClick(w->cmdxAceptarCliente, Qt::LeftButton);
    EXPECT_EQ(cuentaEnCajas(), cuentaVarias2()) << "blank boxes take the chosen account without a question";
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("VARIAS"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ClientesTalon, ChoiceRefusedByTheRemittancesBank)
{
    abrir(kOET);
    // ZV1's only account has entity 9163, which a remittance of type OET does not admit; the
    // refusal comes on accepting, not on opening the panel.
    w->txtClaveCli->setText(QStringLiteral("ZV1"));
    QTest::mouseClick(w->cmdSelCliente, Qt::LeftButton);
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    EXPECT_EQ(w->lblCtaCli->text(), conPuntos(cuentaZV1()));
    espera(QStringLiteral("La Cuenta Bancaria seleccionada no puede pertenecer a Zelvarone."));
    QTest::mouseClick(w->cmdxAceptarCliente, Qt::LeftButton);
    EXPECT_TRUE(w->fraListaCliente->isVisible()) << "the panel stays open for another choice";
    EXPECT_EQ(shown().first().icon, vb::vbInformation);
    EXPECT_EQ(cuentaEnCajas(), QString());
    QTest::keyClick(w->sprClientes, Qt::Key_Escape);
    EXPECT_TRUE(w->fraTalon->isVisible());
}

TEST_F(ClientesTalon, CancelTouchesNothingAndEmptyListDisablesAccept)
{
    // Accounts go before the customers they name in IdCliente. With no customer left, the panel
    // opens with no row to accept.
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Cuentas_Cliente"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones"));
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Clientes"));
    abrir(kOEN);
    QTest::mouseClick(w->cmdSelCliente, Qt::LeftButton);
    EXPECT_EQ(w->sprClientes->MaxRows(), 0);
    EXPECT_FALSE(w->cmdxAceptarCliente->isEnabled());
    // Escape works from the panel's cancel button as well as from the list, and gives the
    // accelerator back to the window's own button.
    QTest::keyClick(w->cmdxCancelarCliente, Qt::Key_Escape);
    EXPECT_TRUE(w->fraTalon->isVisible());
    EXPECT_EQ(w->CmdxAceptar->text(), QStringLiteral("&Aceptar"));
}

} // namespace
