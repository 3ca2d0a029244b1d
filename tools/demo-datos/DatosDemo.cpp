/*
 * Builds a coherent set of demo records through the data classes and draws the document images
 * that go with them. DatosDemo::crear runs in a fixed order, since each step needs ids from
 * earlier ones: company, clerk, company accounts, customers and their accounts, remittances,
 * documents. Escritor writes the rows that hang from customers and remittances and keeps the
 * document number for the whole run. Every write goes through exigir, so the first one that fails
 * leaves crear by exception before the commit. The optional send comes last, after the commit.
 */
#include "DatosDemo.h"

#include "CClientesDB.h"
#include "CHistoricosDB.h"
#include "COrdenantesDB.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "CUsuariosDB.h"
#include "Coleccion.h"
#include "DigitosControl.h"
#include "Failure.h"
#include "Reloj.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>

namespace {

const QString kFuente = QStringLiteral("DatosDemo");
// Entity code of the company's own accounts. Customer accounts that start with it go into the ZVT
// and ZVN remittances below, those of other entities into OET and OEN.
const QString kZelvarone = QStringLiteral("9163");

/// A 20-digit account with its check digits.
QString cuenta(const QString& entidad, const QString& oficina, const QString& numero)
{
    // Entity (4), office (4) and number (10) make 18 digits; the two check digits go between
    // office and number.
    return entidad + oficina + Globals::strDigitosControl(entidad + oficina, numero) + numero;
}

// Turns a failed write into a Failure. `que` completes the Spanish sentence, so callers pass a
// noun with its article, such as "la empresa".
void exigir(bool hecho, const QString& que)
{
    if (!hecho)
        throw Failure(ErrNum::InvalidCall, kFuente, QStringLiteral("No se pudo guardar %1.").arg(que));
}

// Customers are referred to by their position in the list in crear, not by `codigo`, so moving an
// entry changes which customer the documents belong to.
struct Cliente {
    QString codigo;
    QString nombre;
    QString telefono;
    QString email;
    QStringList cuentas;
};

struct Documento {
    int cliente;   // index into the customers
    int cuenta;    // index into that customer's accounts
    double euros;
    QString codigo; // document code; "82…" promissory notes carry the bearer choice
};

// Holds no total: crear adds up the documents, so the stored amount cannot differ from them.
struct Remesa {
    QString tipo;
    QString descripcion;
    QList<Documento> documentos;
};

// One instance has to write all the documents of a run, because the counter that numbers them
// lives in it.
class Escritor {
public:
    explicit Escritor(const QDate& hoy)
        : m_hoy(hoy)
    {
    }

    // Stores the account first and then its IBAN, because UpdateIBAN needs the id that
    // Updatecuenta returns. That id is what documents later carry as IdCtaCliente.
    double cuentaCliente(const QString& codigo, const QString& numero)
    {
        Coleccion c{{QStringLiteral("CodCliente"), codigo}, {QStringLiteral("Cuenta"), numero}};
        const double id = m_clientes.Updatecuenta(c);
        exigir(id > 0, QStringLiteral("la cuenta %1").arg(numero));
        exigir(m_clientes.UpdateIBAN(Globals::strDigitosIBAN(numero), id), QStringLiteral("el IBAN de %1").arg(numero));
        return id;
    }

    // `n` makes the references differ between remittances. It is padded with zeros to fill their
    // lengths of 12 and 16: n = 1 gives DEMO00000001 and DEMOREMESA000001. `emision` serves as
    // both the entry and the issue date.
    double remesa(const QString& tipo, const QString& descripcion, double euros, const QDate& emision, int n)
    {
        const Coleccion c{
            {QStringLiteral("IdRemesa"), 0},
            {QStringLiteral("IdOrdenante"), DatosDemo::empresa()},
            {QStringLiteral("Descripcion"), descripcion},
            {QStringLiteral("FAlta"), emision},
            {QStringLiteral("FEmision"), emision},
            {QStringLiteral("IdTipo"), tipo},
            {QStringLiteral("Referencia12"), QStringLiteral("DEMO%1").arg(n, 8, 10, QLatin1Char('0'))},
            {QStringLiteral("Referencia16"), QStringLiteral("DEMOREMESA%1").arg(n, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("Importe"), euros},
        };
        const double id = m_remesas.UpdateRemesa(c);
        exigir(id > 0, QStringLiteral("la remesa %1").arg(descripcion));
        return id;
    }

    /// A promissory note falls due on `vencimiento`: a remittance's is due
    /// by its process date, so that it can be sent as it is.
    void documento(double idRemesa, double idCuenta, const QString& entidad, const Documento& d,
                   const QDate& vencimiento)
    {
        // Incremented before use, so the first document is 1000001 and the twelfth and last of a
        // run 1000012. Numbers run on across remittances and the bag.
        const QString numero = QStringLiteral("%1").arg(++m_numero, 7, 10, QLatin1Char('0'));
        const bool pagare = d.codigo.startsWith(QLatin1String("82"));
        // Only a promissory note takes `vencimiento` and the "N" in CobroTimbre; a cheque gets
        // today's date and an empty choice. The check digit of the number is worked out over code
        // and number together, for example 42001000001.
        const Coleccion c{
            {QStringLiteral("IdTalon"), 0},
            {QStringLiteral("IdRemesa"), idRemesa},
            {QStringLiteral("IdCtaCliente"), idCuenta},
            {QStringLiteral("CodDoc"), d.codigo},
            {QStringLiteral("ChkCodDoc"), Globals::strDigitoControlEntidad(d.codigo)},
            {QStringLiteral("FechaVto"), pagare ? vencimiento : m_hoy},
            {QStringLiteral("CobroTimbre"), pagare ? QStringLiteral("N") : QString()},
            {QStringLiteral("Importe"), d.euros},
            {QStringLiteral("RefTal"), QString()},
            {QStringLiteral("NumDoc"), numero},
            {QStringLiteral("ChkNumDoc"), Globals::strDigitoControlDocumento(d.codigo + numero)},
            {QStringLiteral("Estado"), 1},
        };
        const double id = m_talones.InsertTalon(c);
        exigir(id > 0, QStringLiteral("el documento %1").arg(numero));
        // The Spanish locale is fixed so that the drawn amount does not depend on the machine:
        // 980.5 becomes "980,50".
        const QString importe = QLocale(QLocale::Spanish, QLocale::Spain).toString(d.euros, 'f', 2);
        // The images need the id of the inserted document, so they are stored second. The name
        // joins entity and number: the first document gives 91631000001.TIF.
        exigir(m_talones.GuardarImagenesTalon(id, DatosDemo::imagen(numero, importe, true),
                                              DatosDemo::imagen(numero, importe, false),
                                              entidad + numero + QStringLiteral(".TIF")),
               QStringLiteral("las imágenes del documento %1").arg(numero));
    }

private:
    QDate m_hoy;
    int m_numero = 1000000;
    CClientesDB m_clientes;
    CRemesasDB m_remesas;
    CTalonesDB m_talones;
};

} // namespace

// Also the key by which crear recognises an earlier run, so a different value here would let the
// demo data be added a second time.
QString DatosDemo::empresa()
{
    return QStringLiteral("B12345674");
}

QString DatosDemo::cajero()
{
    return QStringLiteral("CAJERO");
}

QByteArray DatosDemo::imagen(const QString& numero, const QString& importe, bool anverso)
{
    QImage lienzo(480, 200, QImage::Format_Grayscale8);
    lienzo.fill(Qt::white);
    {
        // The inner block ends the painter before the image is written; painting must be finished
        // by then.
        QPainter p(&lienzo);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(6, 6, lienzo.width() - 12, lienzo.height() - 12);
        QFont letra = p.font();
        // A size in pixels keeps the text in step with the fixed coordinates, whatever the screen
        // resolution.
        letra.setPixelSize(18);
        p.setFont(letra);
        if (anverso) {
            p.drawText(24, 44, QStringLiteral("BANCO ZELVARONE"));
            p.drawText(24, 100, QStringLiteral("Páguese por este cheque"));
            p.drawRect(300, 70, 150, 40);
            // Uses the rectangle just drawn, so the amount stays centred in its box; change both
            // together.
            p.drawText(QRect(300, 70, 150, 40), Qt::AlignCenter, importe + QStringLiteral(" €"));
            p.drawText(24, 170, QStringLiteral("Nº ") + numero);
        } else {
            p.drawText(24, 44, QStringLiteral("Reverso"));
            p.drawText(24, 170, QStringLiteral("Nº ") + numero);
        }
    }
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    // TIFF support comes from an optional Qt plugin, so it is asked for at run time.
    const bool tiff = QImageWriter::supportedImageFormats().contains("tiff");
    QImageWriter escritor(&buffer, tiff ? "tiff" : "png");
    if (tiff)
        escritor.setCompression(1); // LZW: the plain drawing packs well
    if (!escritor.write(lienzo))
        throw Failure(ErrNum::FileIo, kFuente, escritor.errorString());
    return datos;
}

bool DatosDemo::crear(const QString& passwordCajero, double umbral, const QString& carpetaHistorico,
                      const Enviar& enviar)
{
    COrdenantesDB ordenantes;
    // Checked before the transaction starts. The company alone marks an earlier run; customers or
    // users already present are not looked at.
    if (ordenantes.Existeordenante(empresa()))
        return false;

    // Read once, so every date below is counted from the same day even if the run crosses
    // midnight.
    const QDate hoy = Reloj::hoy();
    TransaccionBD transaccion;

    exigir(ordenantes.Updateordenante(Coleccion{
               {QStringLiteral("strIdordenante"), empresa()},
               {QStringLiteral("strNombre"), QStringLiteral("Suministros Tesselanda, S.L.")},
               {QStringLiteral("strPlaza"), QStringLiteral("Madrid")},
               {QStringLiteral("strLocalidad"), QStringLiteral("Madrid")},
               {QStringLiteral("strNumero"), QStringLiteral("0001")},
               {QStringLiteral("strRepresentante"), QStringLiteral("Lucía Martín Ortega")},
               {QStringLiteral("strDomicilio"), QStringLiteral("Calle de Alcalá, 120")},
           }),
           QStringLiteral("la empresa"));

    CUsuariosDB usuarios;
    exigir(usuarios.UpdateUsuario(Coleccion{
               {QStringLiteral("IdUsuario"), 0},
               {QStringLiteral("strCodUsuario"), cajero()},
               {QStringLiteral("strPassword"), passwordCajero},
               {QStringLiteral("strNombre"), QStringLiteral("Andrés Cajero Peña")},
               {QStringLiteral("strPermisos"), QStringLiteral("0010")},
               {QStringLiteral("strActivo"), QStringLiteral("True")},
           }),
           QStringLiteral("el usuario"));
    // UpdateUsuario is only checked for success, so the id is looked up by user code. The link to
    // the company and the rights on the accounts both need it.
    const qint32 idCajero = usuarios.getIdUsuario(cajero());
    exigir(usuarios.AsociarUsuario_Empresa(
               Coleccion{{QStringLiteral("IdUsuario"), idCajero}, {QStringLiteral("Idordenante"), empresa()}}),
           QStringLiteral("la asociación del usuario"));

    const QList<std::pair<QString, QString>> cuentasEmpresa = {
        {cuenta(kZelvarone, QStringLiteral("0001"), QStringLiteral("0123456789")), QStringLiteral("Cuenta principal")},
        {cuenta(kZelvarone, QStringLiteral("0002"), QStringLiteral("9876543210")), QStringLiteral("Cuenta de pagarés")},
    };
    for (const auto& [numero, descripcion] : cuentasEmpresa) {
        // The alias is the last word of the description in capitals: "Cuenta principal" gives
        // PRINCIPAL. The clerk's id goes along as text, which links him to the account.
        exigir(ordenantes.blninsertarCuenta(
                   Coleccion{
                       {QStringLiteral("strIdCuenta"), numero},
                       {QStringLiteral("strIdordenante"), empresa()},
                       {QStringLiteral("strAliasCuenta"), descripcion.section(QLatin1Char(' '), -1).toUpper()},
                       {QStringLiteral("strDescCuenta"), descripcion},
                       {QStringLiteral("IBAN"), Globals::strDigitosIBAN(numero)},
                   },
                   QString::number(idCajero)),
               QStringLiteral("la cuenta %1").arg(numero));
    }

    // The data classes work on the run's company and user.
    gstrIdOrdenante = empresa();
    glngIdUsuario = idCajero;

    // The third customer has accounts in two entities, so he can appear in remittances of either
    // kind. Empty phones and addresses show incomplete records.
    const QList<Cliente> clientes = {
        {QStringLiteral("CLI001"), QStringLiteral("Ferretería Ibáñez, S.L."), QStringLiteral("915550101"),
         QStringLiteral("pagos@ferreteria-ibanez.example"),
         {cuenta(kZelvarone, QStringLiteral("0101"), QStringLiteral("1000000011"))}},
        {QStringLiteral("CLI002"), QStringLiteral("Construcciones Ríos, S.A."), QStringLiteral("934440202"),
         QStringLiteral("tesoreria@rios.example"),
         {cuenta(QStringLiteral("0049"), QStringLiteral("1500"), QStringLiteral("2000000022"))}},
        {QStringLiteral("CLI003"), QStringLiteral("Talleres Núñez"), QStringLiteral("963330303"), QString(),
         {cuenta(kZelvarone, QStringLiteral("0203"), QStringLiteral("3000000033")),
          cuenta(QStringLiteral("0081"), QStringLiteral("0300"), QStringLiteral("3000000044"))}},
        {QStringLiteral("CLI004"), QStringLiteral("Distribuciones Peña"), QString(), QString(),
         {cuenta(QStringLiteral("2100"), QStringLiteral("0400"), QStringLiteral("4000000055"))}},
    };
    Escritor escritor(hoy);
    CClientesDB datosClientes;
    // Runs parallel to `clientes`: idsCuentas[2][1] is the id of the second account of CLI003.
    // Both loops must therefore keep the order of the list.
    QList<QList<double>> idsCuentas;
    for (const Cliente& c : clientes) {
        Coleccion col{
            {QStringLiteral("CodCliente"), c.codigo}, {QStringLiteral("Nombre"), c.nombre},
            {QStringLiteral("Referencia"), QString()}, {QStringLiteral("Telefono"), c.telefono},
            {QStringLiteral("Movil"), QString()},      {QStringLiteral("Email"), c.email},
        };
        exigir(datosClientes.UpdateCliente(col), QStringLiteral("el cliente %1").arg(c.codigo));
        QList<double> ids;
        for (const QString& numero : c.cuentas)
            ids << escritor.cuentaCliente(c.codigo, numero);
        idsCuentas << ids;
    }

    const QString cheque = QStringLiteral("4200");
    const QString pagare = QStringLiteral("8200");
    // Each document gives customer index, account index, euros and code. Amounts over the
    // threshold are derived from `umbral`: with 50000 the last one is 50000.01, just past it. The
    // others are fixed, up to 3400.00, so the descriptions hold only for a threshold of at least
    // that. The order matters too, as the send below picks its remittance by position.
    const QList<Remesa> remesas = {
        {QStringLiteral("ZVT"), QStringLiteral("ZELVARONE HASTA EL UMBRAL"),
         {{0, 0, 1250.00, cheque}, {2, 0, 980.50, cheque}, {0, 0, 2315.75, pagare}}},
        {QStringLiteral("ZVN"), QStringLiteral("ZELVARONE SOBRE EL UMBRAL"),
         {{0, 0, umbral + 12500.00, cheque}, {2, 0, umbral + 4750.25, cheque}}},
        {QStringLiteral("OET"), QStringLiteral("OTRAS ENTIDADES HASTA EL UMBRAL"),
         {{1, 0, 3400.00, cheque}, {3, 0, 615.30, cheque}, {2, 1, 1999.99, pagare}}},
        {QStringLiteral("OEN"), QStringLiteral("OTRAS ENTIDADES SOBRE EL UMBRAL"),
         {{1, 0, umbral + 20000.00, cheque}, {3, 0, umbral + 0.01, cheque}}},
    };
    const auto entidadDe = [&](const Documento& d) { return clientes.at(d.cliente).cuentas.at(d.cuenta).left(4); };
    QList<double> idsRemesas;
    int n = 0;
    for (const Remesa& r : remesas) {
        double total = 0;
        for (const Documento& d : r.documentos)
            total += d.euros;
        // The four remittances fall on consecutive days, from seven to four days ago, all before
        // the send of three days ago.
        const QDate proceso = hoy.addDays(-7 + n);
        const double id = escritor.remesa(r.tipo, r.descripcion, total, proceso, n + 1);
        for (const Documento& d : r.documentos)
            escritor.documento(id, idsCuentas.at(d.cliente).at(d.cuenta), entidadDe(d), d, proceso);
        idsRemesas << id;
        ++n;
    }

    // Documents still being entered wait in the company's bag.
    const double bolsa = CRemesasDB().GetIdRemesaEmpresaSR();
    exigir(bolsa > 0, QStringLiteral("la bolsa de documentos"));
    for (const Documento& d : {Documento{0, 0, 740.00, cheque}, Documento{3, 0, 5200.00, cheque}})
        escritor.documento(bolsa, idsCuentas.at(d.cliente).at(d.cuenta), entidadDe(d), d, hoy);

    // The remittance of other entities up to the threshold has been sent.
    const Envio envio{idsRemesas.at(2), cuentasEmpresa.first().first, hoy.addDays(-3)};
    if (!enviar) {
        // The quoted parts are copied literally and only yyyyMMdd is replaced: 9 March 2026 gives
        // ZVI20260309.txt.
        const QString copia =
            QDir(carpetaHistorico).filePath(envio.fecha.toString(QStringLiteral("'ZVI'yyyyMMdd'.txt'")));
        // The id is a double, and QString::number would write a large one with an exponent
        // (1234567 as 1.23457e+06); the cast to qint64 keeps its digits.
        exigir(CHistoricosDB().UpdateHistorico(
                   Coleccion{{QStringLiteral("FechaGeneracion"), envio.fecha}, {QStringLiteral("Descripcion"), copia}},
                   {QString::number(qint64(envio.idRemesa))})
                   != 0,
               QStringLiteral("el envío"));
    }

    // From here on the data stays: if `enviar` raises a Failure, the demo company remains stored
    // and a later crear returns false.
    transaccion.commit();
    // An export runs its own transaction and writes its files when whole.
    if (enviar)
        enviar(envio);
    return true;
}
