/*
 * Drives CRemesasCtrl through a window holding one remittance and checks what reaches the
 * temporary database. The first tests follow data outwards, from typed controls to a record and
 * then to a stored row, and back again when a remittance is opened. The later ones delete
 * remittances singly or by date and count the rows left in the related tables. Failures are forced
 * with dropped controls, simulated key clashes and SQLite triggers. Remittances of company B02
 * appear beside those of A01 to show that these operations stay inside the current company.
 */
#include "CRemesasCtrl.h"
#include "RemesasCtrlFixture.h"

#include <functional>

namespace {

// Adds to the shared fixture the writing side of the window helpers and a counter of leftover
// rows; the reading side, texto and hijo, is inherited.
class RemesasCtrlFichaTest : public RemesasCtrlFixture {
protected:
    // Tries a label first and falls back to a line edit, because lblIdRemesa is a label while the
    // other text controls are edits. The name must belong to one of the two in the given window,
    // since the fallback uses the pointer it finds directly.
    static void escribir(QWidget* w, const QString& nombre, const QString& t)
    {
        if (auto* l = w->findChild<QLabel*>(nombre))
            l->setText(t);
        else
            w->findChild<QLineEdit*>(nombre)->setText(t);
    }
    // The index is the suffix of the object name, 0 to 3, matching the four buttons that
    // ventanaRemesa creates.
    static QRadioButton* opcion(QWidget* w, int i)
    {
        return hijo<QRadioButton>(w, QStringLiteral("OptTipoRemesa_%1").arg(i));
    }
    // Gives -1 when no button is checked, so an untouched window can be told apart from one where
    // option 0 is chosen.
    static int opcionMarcada(QWidget* w)
    {
        for (int i = 0; i < 4; ++i)
            if (opcion(w, i)->isChecked())
                return i;
        return -1;
    }
    /// Rows left of the remittance and its documents' dependants.
    static QList<qint64> restos(qint64 id)
    {
        // The order of the list is what the expected values in the tests rely on. The fourth
        // figure counts two whole tables without filtering by remittance, so rows belonging to
        // another remittance show up in it too. For a remittance with one document, its dependants
        // and one send, the list reads 1, 1, 1, 2, 1.
        return {cuantas(QStringLiteral("Remesas"), QStringLiteral("IdRemesa = ?"), {id}),
                cuantas(QStringLiteral("Talones"), QStringLiteral("IdRemesa = ?"), {id}),
                cuantas(QStringLiteral("LogImportaciones"), QStringLiteral("IdRemesa = ?"), {id}),
                cuantas(QStringLiteral("Multireferencia")) + cuantas(QStringLiteral("Imagenes_Talones")),
                cuantas(QStringLiteral("Remesas_Historico"), QStringLiteral("IdRemesa = ?"), {id})};
    }
};

TEST_F(RemesasCtrlFichaTest, TheRecordIsBuiltFromTheWindowAsTyped)
{
    // The type goes by button index: 0 is ZVT, 1 is ZVN, 2 is OET and 3 is OEN. An id caption that
    // is empty or not numeric counts as 0, the same as a new remittance. Amounts lose their
    // thousands point and gain two decimals, so "1.234,5" becomes "1234,50", while an empty amount
    // stays empty instead of turning into zero.
    const struct {
        const char* nombre;
        QString id;
        QString importe;
        int tipo;
        QVariant idEsperado;
        QString importeEsperado;
        QString tipoEsperado; // "" = no item
    } casos[] = {
        {"new", QStringLiteral("0"), QString(), 0, qint64(0), QString(), QStringLiteral("ZVT")},
        {"empty caption", QString(), QStringLiteral("12"), 1, qint64(0), QStringLiteral("12,00"), QStringLiteral("ZVN")},
        {"caption not a number", QStringLiteral("abc"), QStringLiteral("1.234,5"), 2, qint64(0),
         QStringLiteral("1234,50"), QStringLiteral("OET")},
        {"existing", QStringLiteral("17"), QStringLiteral("0,1"), 3, qint64(17), QStringLiteral("0,10"),
         QStringLiteral("OEN")},
        {"no type chosen", QStringLiteral("5"), QString(), -1, qint64(5), QString(), QString()},
    };
    for (const auto& c : casos) {
        auto w = ventanaRemesa();
        escribir(w.get(), QStringLiteral("lblIdRemesa"), c.id);
        // One text covers three rules at once: outer blanks are trimmed, the apostrophe is kept
        // single, and the bar becomes a slash.
        escribir(w.get(), QStringLiteral("TxtDescRemesa"), QStringLiteral("  Pago O'Brien | marzo  "));
        escribir(w.get(), QStringLiteral("txtImporte"), c.importe);
        escribir(w.get(), QStringLiteral("txtReferencia12"), QStringLiteral("R'12"));
        escribir(w.get(), QStringLiteral("txtReferencia16"), QStringLiteral("a|b"));
        hijo<QDateEdit>(w.get(), QStringLiteral("dtpFEmision"))->setDate(QDate(2026, 3, 20));
        // With -1 no button is touched, and the record must then come without an IdTipo item at
        // all, not with an empty one.
        if (c.tipo >= 0)
            opcion(w.get(), c.tipo)->setChecked(true);
        const Coleccion col = CRemesasCtrl().ConstruirCol(w.get());
        // Keys are compared as an ordered list, so a change in the order in which ConstruirCol
        // adds its items fails here. IdTipo, when present, comes last.
        QStringList claves{"IdRemesa", "IdOrdenante", "Descripcion", "FAlta", "FEmision", "Referencia12",
                           "Referencia16", "Importe"};
        if (!c.tipoEsperado.isEmpty())
            claves << QStringLiteral("IdTipo");
        EXPECT_EQ(col.keys(), claves) << c.nombre;
        EXPECT_EQ(col.Item(QStringLiteral("IdRemesa")), c.idEsperado) << c.nombre;
        EXPECT_EQ(col.text(QStringLiteral("IdOrdenante")), "A01") << c.nombre;
        EXPECT_EQ(col.text(QStringLiteral("Descripcion")), "Pago O'Brien / marzo") << c.nombre;
        // The creation date has no control in the window; it is expected to differ from the issue
        // date set above, which shows that the two are not mixed up.
        EXPECT_EQ(col.Item(QStringLiteral("FAlta")).toDate(), QDate(2026, 3, 16)) << c.nombre;
        EXPECT_EQ(col.Item(QStringLiteral("FEmision")).toDate(), QDate(2026, 3, 20)) << c.nombre;
        EXPECT_EQ(col.text(QStringLiteral("Referencia12")), "R'12") << c.nombre;
        EXPECT_EQ(col.text(QStringLiteral("Referencia16")), "a/b") << c.nombre;
        EXPECT_EQ(col.text(QStringLiteral("Importe")), c.importeEsperado) << c.nombre;
        if (!c.tipoEsperado.isEmpty()) {
            EXPECT_EQ(col.text(QStringLiteral("IdTipo")), c.tipoEsperado) << c.nombre;
        }
    }
    // A bare widget makes every lookup by name fail. The source text is compared literally, with
    // its surrounding blanks and its spelling, so it must not be tidied on one side alone.
    QWidget sinControles;
    EXPECT_EQ(fallaCon([&] { CRemesasCtrl().ConstruirCol(&sinControles); }).source(), " CRemesasCtrl.ContruirCol ");
}

TEST_F(RemesasCtrlFichaTest, SavingStoresAsTypedAndSaysWhenNothingWasStored)
{
    auto w = ventanaRemesa();
    escribir(w.get(), QStringLiteral("TxtDescRemesa"), QStringLiteral("Pago O'Brien"));
    escribir(w.get(), QStringLiteral("txtImporte"), QStringLiteral("1.500,25"));
    hijo<QDateEdit>(w.get(), QStringLiteral("dtpFEmision"))->setDate(QDate(2026, 3, 20));
    opcion(w.get(), 2)->setChecked(true);
    CRemesasCtrl ctrl;
    EXPECT_TRUE(ctrl.UpdateRemesa(w.get()));
    // The amount is stored in cents, so the typed "1.500,25" is read back as 150025. Joining the
    // columns with bars checks the row in one comparison.
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion || '|' || IdTipo || '|' || Importe || '|' || FEmision || '|' || "
                                   "IdOrdenante FROM Remesas WHERE IdRemesa = 1"))
                  .toString(),
              "Pago O'Brien|OET|150025|2026-03-20|A01");

    // Opened again and saved again: still one apostrophe.
    auto otra = ventanaRemesa();
    ASSERT_TRUE(ctrl.GetRemesa(1, otra.get()));
    EXPECT_EQ(texto(otra.get(), QStringLiteral("TxtDescRemesa")), "Pago O'Brien");
    // The window now carries id 1 in its caption, so this save has to change the existing row; the
    // count below would be 2 if it inserted another.
    EXPECT_TRUE(ctrl.UpdateRemesa(otra.get()));
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = 1")).toString(), "Pago O'Brien");
    EXPECT_EQ(cuantas(QStringLiteral("Remesas")), 1);

    // Another company's remittance is not changed, and that is no success.
    remesa(7, QStringLiteral("B02"));
    // Only the id caption changes, so the window still holds valid data and the refusal can come
    // only from the row belonging to B02.
    escribir(otra.get(), QStringLiteral("lblIdRemesa"), QStringLiteral("7"));
    EXPECT_FALSE(ctrl.UpdateRemesa(otra.get()));
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = 7")).toString(), "REMESA 7");
    EXPECT_TRUE(shown().isEmpty());

    // Six clashes: the data class gives up with its message.
    ReintentoClave::forzarChoques(QStringLiteral("CRemesasDB.UpdateRemesa"), 6);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(ctrl.UpdateRemesa(w.get()));
    ASSERT_EQ(shown().size(), 1);
    // The blank at the end belongs to the expected message.
    EXPECT_EQ(shown()[0].text, "La Remesa no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción ");
    EXPECT_EQ(shown()[0].title, "Grabar Remesa");

    // No type button is checked here, so the record lacks IdTipo. This ends in an exception
    // carrying the member's name, unlike the two cases above, which return false.
    auto sinTipo = ventanaRemesa();
    EXPECT_EQ(fallaCon([&] { ctrl.UpdateRemesa(sinTipo.get()); }).source(), "CRemesasCtrl.UpdateRemesa");
}

TEST_F(RemesasCtrlFichaTest, TheFormIsFilledFromTheCompanysRemittance)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OEN"), QStringLiteral("Marzo"), QStringLiteral("2026-03-05"),
           123450);
    // A null reference has to appear as an empty box, next to one that does have a value.
    sql(QStringLiteral("UPDATE Remesas SET Referencia12 = 'R12', Referencia16 = NULL WHERE IdRemesa = 1"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Sin datos"), QVariant());
    sql(QStringLiteral("UPDATE Remesas SET IdTipo = NULL, Importe = NULL WHERE IdRemesa = 2"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    remesa(4, QStringLiteral("B02"));
    CRemesasCtrl ctrl;

    auto w = ventanaRemesa();
    ASSERT_TRUE(ctrl.GetRemesa(1, w.get()));
    EXPECT_EQ(texto(w.get(), QStringLiteral("lblIdRemesa")), "1");
    EXPECT_EQ(texto(w.get(), QStringLiteral("TxtDescRemesa")), "Marzo");
    EXPECT_EQ(hijo<QDateEdit>(w.get(), QStringLiteral("dtpFEmision"))->date(), QDate(2026, 3, 5));
    EXPECT_EQ(opcionMarcada(w.get()), 3);
    EXPECT_EQ(texto(w.get(), QStringLiteral("txtImporte")), "1.234,50");
    EXPECT_EQ(texto(w.get(), QStringLiteral("txtReferencia12")), "R12");
    EXPECT_EQ(texto(w.get(), QStringLiteral("txtReferencia16")), "");

    ASSERT_TRUE(ctrl.GetRemesa(2, w.get()));
    // A remittance without an issue date shows 16 March 2026, the same day the first test expects
    // as creation date.
    EXPECT_EQ(hijo<QDateEdit>(w.get(), QStringLiteral("dtpFEmision"))->date(), QDate(2026, 3, 16));
    // The same window showed option 3 a moment ago, so a null type actively selects option 0 and
    // does not leave the old choice in place.
    EXPECT_EQ(opcionMarcada(w.get()), 0);
    EXPECT_EQ(texto(w.get(), QStringLiteral("txtImporte")), "");

    // Option 1 is set beforehand because type SR has no button of its own: the load must succeed
    // and leave the current choice alone.
    opcion(w.get(), 1)->setChecked(true);
    ASSERT_TRUE(ctrl.GetRemesa(3, w.get()));
    EXPECT_EQ(opcionMarcada(w.get()), 1);
    EXPECT_TRUE(shown().isEmpty());

    // Id 4 exists but belongs to B02 and id 99 does not exist; both must give the same message.
    for (double id : {4.0, 99.0}) {
        // Clears the messages of the previous pass, so that the size check below counts just one.
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        EXPECT_FALSE(ctrl.GetRemesa(id, w.get())) << id;
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown()[0].text, "La remesa no existe.");
        EXPECT_EQ(shown()[0].title, "Mantenimiento de Remesas");
        EXPECT_EQ(shown()[0].style, vb::vbOKOnly | vb::vbInformation);
    }
    QWidget vacia;
    EXPECT_EQ(fallaCon([&] { ctrl.GetRemesa(1, &vacia); }).source(), "CRemesasCtrl.GetRemesa");
}

TEST_F(RemesasCtrlFichaTest, DeletingTakesEverythingThatHangsOnTheRemittance)
{
    struct Caso {
        const char* nombre;
        // When true, the remittance row survives if it was never sent or if its send carries
        // others too. If it was the only one of its send, the row goes just as with false. The
        // documents and their dependants go in both modes.
        bool sobreescribir;
        std::function<void()> envios;
        qint64 filaQueda;       // the remittance row after the delete
        QList<qint64> historicos; // send records left
    };
    const Caso casos[] = {
        {"never sent", false, [] {}, 0, {}},
        {"never sent, overwrite keeps the row", true, [] {}, 1, {}},
        {"only remittance of its send", false, [] { envio(1, {1}); }, 0, {}},
        {"only remittance of its send, overwrite", true, [] { envio(1, {1}); }, 0, {}},
        {"send shared with another", false, [] { envio(1, {1, 2}); }, 0, {1}},
        {"send shared with another, overwrite", true, [] { envio(1, {1, 2}); }, 1, {1}},
        // The second send carried only this one: its record goes too.
        {"two sends, the later one alone", false, [] { envio(1, {1, 2}); envio(2, {1}); }, 0, {1}},
        {"two sends, the first one alone", false, [] { envio(1, {1}); envio(2, {1, 2}); }, 0, {2}},
    };
    for (const Caso& c : casos) {
        // The cases reuse the same ids for remittances, documents and sends, so the tables are
        // emptied before each one.
        for (const char* tabla : {"Remesas", "Talones", "Multireferencia", "Imagenes_Talones", "LogImportaciones"})
            sql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
        sql(QStringLiteral("DELETE FROM Historicos"));
        sql(QStringLiteral("DELETE FROM Remesas_Historico"));
        remesa(1);
        remesa(2);
        talon(10, 1);
        dependientes(10, 1);
        // Remittance 2 has a document but no dependants, which keeps the unfiltered fourth figure
        // of restos at zero once remittance 1 is deleted.
        talon(20, 2);
        c.envios();
        EXPECT_EQ(CRemesasCtrl().DeleteRemesa(1, c.sobreescribir), 0) << c.nombre;
        // Only the first figure varies with the case; the link rows to the sends are gone even
        // when the remittance row is kept.
        EXPECT_EQ(restos(1), QList<qint64>({c.filaQueda, 0, 0, 0, 0})) << c.nombre;
        QList<qint64> historicos;
        for (Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdHistorico FROM Historicos ORDER BY 1"));
             !rs.Eof(); rs.MoveNext())
            historicos << rs.value(0).toLongLong();
        EXPECT_EQ(historicos, c.historicos) << c.nombre;
        EXPECT_EQ(cuantas(QStringLiteral("Talones"), QStringLiteral("IdRemesa = 2")), 1) << c.nombre;
    }
}

TEST_F(RemesasCtrlFichaTest, ADeleteIsWholeOrNothingAndStaysInTheCompany)
{
    remesa(1);
    talon(10, 1);
    dependientes(10, 1);
    envio(1, {1});
    remesa(5, QStringLiteral("B02"));
    talon(50, 5);
    envio(2, {5});

    CRemesasCtrl().DeleteRemesa(5);
    // The 2 comes from the dependants of document 10, which belongs to remittance 1, because that
    // figure is not filtered. Remittance 5 has none of its own, hence the 0 before it.
    EXPECT_EQ(restos(5), QList<qint64>({1, 1, 0, 2, 1}));
    EXPECT_EQ(cuantas(QStringLiteral("Historicos")), 2);

    // The trigger makes the removal of the send record fail. Send 1 carried only remittance 1, so
    // deleting that remittance has to reach this table.
    sql(QStringLiteral("CREATE TRIGGER sin_borrar BEFORE DELETE ON Historicos BEGIN SELECT RAISE(ABORT, 'no'); END"));
    const Failure f = fallaCon([&] { CRemesasCtrl().DeleteRemesa(1); });
    EXPECT_EQ(f.source(), " CRemesasCtrl.DeleteRemesa ");
    // All figures keep their starting values, so whatever was deleted before the trigger fired has
    // been rolled back.
    EXPECT_EQ(restos(1), QList<qint64>({1, 1, 1, 2, 1}));
}

TEST_F(RemesasCtrlFichaTest, ThePurgeDeletesOldRemittancesWholeAndReportsAFailure)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Vieja"), QStringLiteral("2026-01-10"));
    // Dated exactly on the limit passed below, and expected to be deleted: the date given is
    // included in the purge.
    remesa(2, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("Del día"), QStringLiteral("2026-02-01"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Nueva"), QStringLiteral("2026-02-02"));
    // Older than the limit but of type SR, which the purge leaves alone; the next one is as old
    // but belongs to B02.
    remesa(4, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"), QStringLiteral("2026-01-01"));
    remesa(5, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("Ajena"), QStringLiteral("2026-01-01"));
    for (qint64 id : {1, 2, 3, 4, 5})
        talon(id * 10, id);
    dependientes(10, 1);
    // The send is shared by both remittances that the purge takes, so its record may disappear
    // only with the second of them.
    envio(1, {1, 2});

    EXPECT_TRUE(CRemesasCtrl().DeleteRemesasAntFecha(QStringLiteral("01/02/2026")));
    for (qint64 id : {1, 2})
        EXPECT_EQ(restos(id), QList<qint64>({0, 0, 0, 0, 0})) << id;
    for (qint64 id : {3, 4, 5})
        EXPECT_EQ(cuantas(QStringLiteral("Talones"), QStringLiteral("IdRemesa = ?"), {id}), 1) << id;
    EXPECT_EQ(cuantas(QStringLiteral("Historicos")), 0);

    // A failure half-way: the ones before it are gone whole, the rest stay whole.
    remesa(6, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("A"), QStringLiteral("2026-01-05"));
    remesa(7, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("B"), QStringLiteral("2026-01-05"));
    remesa(8, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("C"), QStringLiteral("2026-01-05"));
    for (qint64 id : {6, 7, 8})
        talon(id * 10, id);
    // Stops the deletion at 7, the middle one of three with the same date. Finding 6 gone and 7
    // and 8 intact shows that each remittance is deleted in a transaction of its own, and that
    // they are taken in this order.
    sql(QStringLiteral("CREATE TRIGGER sin_borrar BEFORE DELETE ON Remesas WHEN OLD.IdRemesa = 7 "
                       "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    const Failure f = fallaCon([&] { CRemesasCtrl().DeleteRemesasAntFecha(QStringLiteral("01/02/2026")); });
    EXPECT_EQ(f.source(), "CRemesasCtrl.DeleteRemesasAntFecha");
    EXPECT_EQ(restos(6), QList<qint64>({0, 0, 0, 0, 0}));
    EXPECT_EQ(cuantas(QStringLiteral("Remesas"), QStringLiteral("IdRemesa IN (7, 8)")), 2);
    EXPECT_EQ(cuantas(QStringLiteral("Talones"), QStringLiteral("IdRemesa IN (7, 8)")), 2);

    // 31 February has the right shape but is no real day, so it must be refused as a type mismatch
    // and not moved to a nearby date.
    EXPECT_EQ(fallaCon([&] { CRemesasCtrl().DeleteRemesasAntFecha(QStringLiteral("31/02/2026")); }).number(),
              ErrNum::TypeMismatch);
}

} // namespace
