/*
 * Logs a user on in two steps that share one window: user and password first, then the company to
 * work with. Cargar prepares the run by reading the configuration, opening the database and
 * filling the users; it reports failure through gblnSalir, which the static entry points check
 * before showing the window. An accepted user goes to the company step, or to the companies window
 * if an administrator; an accepted company is stored in the globals and the registry and the main
 * window opens. Which frame is hidden tells the current step. Every way out sets m_cierrePrograma,
 * so that reject asks no second question.
 */
#include "frmLogon.h"

#include "AyudasVentana.h"
#include "COrdenantesCtrl.h"
#include "CRemesasDB.h"
#include "CUsuariosCtrl.h"
#include "ClassRegistry.h"
#include "Failure.h"
#include "ControlInactividad.h"
#include "SinEspacio.h"
#include "FrmCerrarApp.h"
#include "Fechas.h"
#include "MantenimientoBD.h"
#include "MsgBox.h"
#include "OrdenNatural.h"
#include "PunteroEspera.h"
#include "SalidaPrograma.h"
#include "TablaTextos.h"
#include "TraducirFormulario.h"
#include "VariablesGlobales.h"
#include "VentanaPrincipal.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "frmEmpresas.h"
#include "FrmConfirmPasword.h"
#include "modCapturar.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <QVBoxLayout>

namespace {

// Shared by every logon window and set from outside through the fijar functions. Either import
// hook may be empty: the code tests it before use and then offers no import.
Tools::CarpetaImagenesLectora s_carpetaLectora;
frmLogon::ImportacionUsuarios s_importacion;
std::function<void(frmLogon&)> s_importarUsuarios;

const QString kTituloRechazo = QStringLiteral("Usuario/password incorrectos");
/// Beside "Empresa", the name that the logon kept alone before.
const QString kValorIdEmpresa = QStringLiteral("IdEmpresa");

QPushButton* boton(QWidget* padre, const char* nombre, const char* tag, const QString& texto = QString())
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    if (tag)
        b->setProperty("Tag", QString::fromLatin1(tag));
    // Without auto-default, focus on a button does not make it the one that Enter runs; the
    // constructor names the default buttons explicitly.
    b->setAutoDefault(false);
    return b;
}

// The lists show their entries in order (user codes, company names), each
// entry keeping its item data.
void ordenarLista(QComboBox* lista)
{
    QList<std::pair<QString, QVariant>> entradas;
    for (int i = 0; i < lista->count(); ++i)
        entradas.append({lista->itemText(i), lista->itemData(i)});
    // Texts that compare as equal keep the order in which they were loaded.
    std::stable_sort(entradas.begin(), entradas.end(),
                     [](const auto& a, const auto& b) { return OrdenNatural::antes(a.first, b.first); });
    // With signals blocked, the refill does not fire currentIndexChanged, whose handler empties
    // the password box. The list ends on its first entry, so callers that want another one must
    // choose it afterwards.
    const QSignalBlocker quieto(lista);
    lista->clear();
    for (const auto& [texto, dato] : entradas)
        lista->addItem(texto, dato);
    if (lista->count() > 0)
        lista->setCurrentIndex(0);
}


} // namespace

// Builds both steps at once and hides the company one, so changing step only shows and hides
// parts. Nothing is read from the database here; that is left to Cargar, which must run before the
// window is shown.
frmLogon::frmLogon(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLogon"));
    setProperty("Tag", QStringLiteral("0832"));
    setMouseTracking(true);

    Picture1 = Globals::Etiqueta(this, "Picture1", {}, MsgBox::tituloAplicacion());
    Picture1->setAutoFillBackground(true);
    QPalette blanco = Picture1->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(blanco);
    QFont grande = Picture1->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.8);
    grande.setBold(true);
    Picture1->setFont(grande);
    Picture1->setContentsMargins(16, 12, 16, 12);

    fraUsuario = new QGroupBox(this);
    fraUsuario->setObjectName(QStringLiteral("fraUsuario"));
    cboUsuario = new QComboBox(fraUsuario);
    cboUsuario->setObjectName(QStringLiteral("cboUsuario"));
    cboUsuario->setEditable(false);
    txtPassword = new QLineEdit(fraUsuario);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMaxLength(20);
    auto* rejillaUsuario = new QGridLayout(fraUsuario);
    rejillaUsuario->addWidget(Globals::Etiqueta(fraUsuario, "Label1", "0061"), 0, 0);
    rejillaUsuario->addWidget(cboUsuario, 0, 1);
    rejillaUsuario->addWidget(Globals::Etiqueta(fraUsuario, "Label2", "0093"), 1, 0);
    rejillaUsuario->addWidget(txtPassword, 1, 1);
    lblEspera = new QLabel(fraUsuario);
    lblEspera->setObjectName(QStringLiteral("lblEspera"));
    lblEspera->setWordWrap(true);
    lblEspera->hide();
    rejillaUsuario->addWidget(lblEspera, 2, 0, 1, 2);
    rejillaUsuario->setColumnStretch(1, 1);

    fraEmpresa = new QGroupBox(this);
    fraEmpresa->setObjectName(QStringLiteral("fraEmpresa"));
    lblUsuario = Globals::Etiqueta(fraEmpresa, "lblUsuario", {});
    cboEmpresa = new QComboBox(fraEmpresa);
    cboEmpresa->setObjectName(QStringLiteral("cboEmpresa"));
    cboEmpresa->setEditable(false);
    auto* rejillaEmpresa = new QGridLayout(fraEmpresa);
    rejillaEmpresa->addWidget(lblUsuario, 0, 0, 1, 2);
    rejillaEmpresa->addWidget(Globals::Etiqueta(fraEmpresa, "Label3", {}, QStringLiteral("Empresa")), 1, 0);
    rejillaEmpresa->addWidget(cboEmpresa, 1, 1);
    rejillaEmpresa->setColumnStretch(1, 1);
    fraEmpresa->hide();

    auto* fraBotones = new QFrame(this);
    fraBotones->setObjectName(QStringLiteral("fraBotones"));
    cmdAceptar = boton(fraBotones, "cmdAceptar", "0001");
    CmdAceptarEmpresa = boton(fraBotones, "CmdAceptarEmpresa", "0001");
    CmdAceptarEmpresa->hide();
    cmdCancelar = boton(fraBotones, "cmdCancelar", "0002");
    auto* fraImportar = new QFrame(this);
    fraImportar->setObjectName(QStringLiteral("fraImportar"));
    cmdImportar = boton(fraImportar, "cmdImportar", "0060");
    cmdAdministrar = boton(fraImportar, "cmdAdministrar", nullptr, QStringLiteral("A&dministrar"));
    cmdAdministrar->setEnabled(false);
    cmdImportar->setEnabled(bool(s_importarUsuarios));
    for (QPushButton* b : {cmdImportar, cmdAdministrar})
        b->setFlat(true);
    auto* filaImportar = new QHBoxLayout(fraImportar);
    filaImportar->setContentsMargins(0, 0, 0, 0);
    filaImportar->addWidget(cmdImportar);
    filaImportar->addWidget(cmdAdministrar);
    auto* filaBotones = new QHBoxLayout(fraBotones);
    filaBotones->setContentsMargins(0, 0, 0, 0);
    filaBotones->addStretch();
    filaBotones->addWidget(cmdAceptar);
    filaBotones->addWidget(CmdAceptarEmpresa);
    filaBotones->addWidget(cmdCancelar);

    auto* pie = new QHBoxLayout;
    pie->addWidget(fraImportar);
    pie->addStretch();
    pie->addWidget(fraBotones);
    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(12, 8, 12, 12);
    cuerpo->addWidget(fraUsuario);
    cuerpo->addWidget(fraEmpresa);
    cuerpo->addLayout(pie);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    // The window is always the size its step asks for, also when a part
    // shows or hides, or the style changes the hints once it is shown.
    columna->setSizeConstraint(QLayout::SetFixedSize);
    columna->addWidget(Picture1);
    columna->addLayout(cuerpo);
    cboUsuario->setMinimumWidth(cboUsuario->fontMetrics().averageCharWidth() * 30);
    cboEmpresa->setMinimumWidth(cboEmpresa->fontMetrics().averageCharWidth() * 36);

    // The first callback shows the warning window and the second ends the program. The watch
    // starts only with activar, at the end of a successful Cargar.
    m_inactividad = new ControlInactividad(this, ControlInactividad::Ventana::Acceso,
                                           [this] { FrmCerrarApp::Mostrar(this); },
                                           [this] { cierrePorInactividad(); });
    // Two timers serve one wait: this one fires once, when the whole wait is over, while
    // m_tmrCuenta refreshes the remaining time every second.
    m_tmrEspera = new QTimer(this);
    m_tmrEspera->setObjectName(QStringLiteral("tmrEsperaLogon"));
    m_tmrEspera->setSingleShot(true);
    m_tmrCuenta = new QTimer(this);
    m_tmrCuenta->setObjectName(QStringLiteral("tmrCuentaEspera"));
    m_tmrCuenta->setInterval(1000);
    SinEspacio::enVentana(this);

    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &frmLogon::Aceptar);
    Ventanas::conectar(CmdAceptarEmpresa, &QPushButton::clicked, this, &frmLogon::Aceptar);
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, &frmLogon::cmdCancelar_Click);
    Ventanas::conectar(cmdImportar, &QPushButton::clicked, this, &frmLogon::cmdImportar_Click);
    Ventanas::conectar(cmdAdministrar, &QPushButton::clicked, this, &frmLogon::cmdAdministrar_Click);
    // A password belongs to the user it was typed for, so choosing another user empties the box.
    Ventanas::conectar(cboUsuario, &QComboBox::currentIndexChanged, this, [this] { txtPassword->clear(); });
    Ventanas::conectar(m_tmrEspera, &QTimer::timeout, this, &frmLogon::tmrEspera_Timer);
    Ventanas::conectar(m_tmrCuenta, &QTimer::timeout, this, &frmLogon::mostrarEspera);
    // Enter accepts the visible step (the space stays swallowed by the buttons).
    cmdAceptar->setDefault(true);
    CmdAceptarEmpresa->setDefault(true);
    cmdImportar->setEnabled(bool(s_importarUsuarios));
}

frmLogon::~frmLogon() = default;

// Seams. ---------------------------------------------------------------------

void frmLogon::fijarCarpetaLectora(Tools::CarpetaImagenesLectora pregunta)
{
    s_carpetaLectora = std::move(pregunta);
}

void frmLogon::fijarImportacionUsuarios(ImportacionUsuarios importacion)
{
    s_importacion = std::move(importacion);
}

void frmLogon::fijarImportacionUsuarios(std::function<void(frmLogon&)> accion)
{
    s_importarUsuarios = std::move(accion);
}

// Empties the three shared hooks, so windows built later start without import or folder question.
void frmLogon::reiniciar()
{
    s_carpetaLectora = {};
    s_importacion = {};
    s_importarUsuarios = {};
}

// Load and set-up of the run. ---------------------------------------------------

void frmLogon::Cargar(Modo modo, const QString& strUser, QWidget* principal)
{
    gintIdioma = 1;
    // Cleared on each load: the callers read this flag afterwards, and one left over from an
    // earlier failure would end the program.
    gblnSalir = false;
    m_falloSinAviso = false;
    // Offered only when the import is installed, in every step and mode.
    cmdImportar->setEnabled(bool(s_importarUsuarios));
    if (modo == Modo::CambioEmpresa) {
        // The company step is filled from the user and company of the current run before the main
        // window is unloaded and the start-up steps run again.
        MostrarSeleccionEmpresa(strUser);
        VentanaPrincipal::Descargar(principal);
    } else {
        fraUsuario->show();
        fraEmpresa->hide();
    }
    if (!blnInicializarAcceso())
        return;
    if (modo == Modo::CambioEmpresa) {
        // The run's user may go on to the administration with his own id.
        mlngIdUsuario = glngIdUsuario;
        // Must follow blnInicializarAcceso: it calls CargarUsuarios, which greys this button, so a
        // permission set earlier would be lost.
        cmdAdministrar->setEnabled(CUsuariosCtrl().BlnPermisoAdministrador(glngIdUsuario));
    }
    m_inactividad->activar();
    Tools::DetectarFormatoFecha();
    ajustarTamano();
    Globals::CentrarFormulario(this);
}

// Marks the start as failed and hides the window. With avisado false, the static entry points show
// the "cannot open" message themselves; with true they stay silent, so the user is not told twice.
void frmLogon::fallarInicio(bool avisado)
{
    m_falloSinAviso = !avisado;
    gblnSalir = true;
    hide();
}

// Runs the start-up in order: configuration, database key, database file, connection, users,
// translation and users file. The first step that fails calls fallarInicio and returns false, and
// the later ones are not tried.
bool frmLogon::blnInicializarAcceso()
{
    if (!Tools::blnLeerConfiguracion(mstrUltimoUsuario, mstrUltimaEmpresa, s_carpetaLectora)) {
        fallarInicio(true);
        return false;
    }
    // The result is not checked because the id is optional: while it is blank, SeleccionarEmpresa
    // looks the company up by its name.
    Tools::blnLeerValorRegistro(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), kValorIdEmpresa,
                                m_idUltimaEmpresa);
    try {
        gstrPasswordBD = Tools::strClaveBBDD();
        if (!blnExisteBaseDatos()) {
            fallarInicio(false);
            return false;
        }
        bool abierta = false;
        try {
            abierta = gobjConexion->openConnection(gstrRutaBD);
        } catch (const Failure&) {
            // A connection that throws is treated like one that returns false, so both end in the
            // same message instead of the general handler below.
            abierta = false;
        }
        if (!abierta) {
            MsgBox::Show(LoadResString(10603) + QStringLiteral("\r\n") + LoadResString(10604),
                         vb::vbOKOnly | vb::vbCritical, QStringLiteral("Acceso a ZVIngresos"), this);
            fallarInicio(true);
            return false;
        }
        CargarUsuarios();
        SeleccionarUltimoUsuario();
        Globals::TraducirFormulario(this);
        // Added after the translation, because a title set there would replace one completed
        // earlier.
        setWindowTitle(windowTitle() + QLatin1Char(' ') + LoadResString(11141));
        ComprobarFicheroUsuarios();
        return true;
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbOKOnly, QString(), this);
        fallarInicio(true);
        return false;
    }
}

bool frmLogon::blnExisteBaseDatos()
{
    // Cleared before PrepararBDInicio, so no temporary path from an earlier start in the same run
    // is carried over. The check then needs gstrRutaBD to be a file; a folder of that name does
    // not count.
    gstrRutaBDTemp.clear();
    Tools::PrepararBDInicio();
    return QFileInfo(gstrRutaBD).isFile();
}

// Offers to import the users file when its checksum differs from the stored gstrCRCEmpresa. It
// needs both hooks and an existing file; otherwise it returns without a word.
void frmLogon::ComprobarFicheroUsuarios()
{
    if (!s_importacion.Comprobar_CRC || !s_importacion.Importacion || !QFileInfo::exists(gstrFicheroEmpresa))
        return;
    // A folder, a pipe or an unreadable file under that name, or an import
    // that fails, must not keep the users already stored from logging on.
    try {
        if (s_importacion.Comprobar_CRC(gstrFicheroEmpresa) == gstrCRCEmpresa)
            return;
        if (MsgBox::Show(LoadResString(11222) + QStringLiteral("\r\n") + LoadResString(11223),
                         vb::vbYesNo | vb::vbQuestion, LoadResString(10771), this)
            != vb::vbYes)
            return;
        // Created after the question, so the wait pointer does not cover it, and inside the try
        // block, so it is destroyed before the handler shows its message.
        PunteroEspera puntero;
        s_importacion.Importacion(gstrFicheroEmpresa);
        RecargarUsuarios();
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10772) + QString::number(f.number()) + QLatin1Char(' ') + f.description(),
                     vb::vbExclamation, LoadResString(10771), this);
    }
}

void frmLogon::CargarUsuarios()
{
    try {
        CUsuariosCtrl().CargarCombo(cboUsuario);
    } catch (const Failure&) {
        // The list stays as far as it was filled.
    }
    ordenarLista(cboUsuario);
    // The list has just been reset, so no user is accepted at this point. Callers that know the
    // user's permission enable the button again afterwards.
    cmdAdministrar->setEnabled(false);
}

void frmLogon::SeleccionarUltimoUsuario()
{
    if (!mstrUltimoUsuario.trimmed().isEmpty()) {
        // MatchFixedString compares the whole text without regard to case, so "ana" finds "ANA".
        // The user must also still exist in the database, or the first entry is taken.
        const int i = cboUsuario->findText(mstrUltimoUsuario, Qt::MatchFixedString);
        if (i >= 0 && CUsuariosCtrl().ExisteUsuario(mstrUltimoUsuario))
            cboUsuario->setCurrentIndex(i);
        else if (cboUsuario->count() > 0)
            cboUsuario->setCurrentIndex(0);
    }
    EnfocarPassword();
}

void frmLogon::RecargarUsuarios()
{
    // A reload must not take the clerk away from the user he chose.
    const QString elegido = cboUsuario->currentText();
    CargarUsuarios();
    ElegirUsuario(elegido);
    EnfocarPassword();
}

// Selects the user with that code and returns true; a blank or unknown code returns false and
// leaves the selection as it was.
bool frmLogon::ElegirUsuario(const QString& codigo)
{
    const int i = codigo.trimmed().isEmpty() ? -1 : cboUsuario->findText(codigo.trimmed(), Qt::MatchFixedString);
    if (i < 0)
        return false;
    cboUsuario->setCurrentIndex(i);
    return true;
}

void frmLogon::EnfocarPassword()
{
    // With a user chosen, what the clerk types is his password.
    if (!fraUsuario->isHidden() && cboUsuario->currentIndex() >= 0)
        txtPassword->setFocus();
}

void frmLogon::PasswordRechazada()
{
    // Left as typed but selected: the next try replaces it.
    EnfocarPassword();
    txtPassword->selectAll();
}

// Steps. -----------------------------------------------------------------------

void frmLogon::MostrarPasoUsuario()
{
    fraUsuario->show();
    fraEmpresa->hide();
    cmdImportar->setEnabled(bool(s_importarUsuarios));
    cmdAdministrar->setEnabled(false);
    CmdAceptarEmpresa->hide();
    cmdAceptar->show();
    ajustarTamano();
}

// Picks the company in order of preference: the one of this run, the last one stored, then the
// first in the list. If the run's company is at index 2, i becomes 2 and the other lookups are
// skipped. An empty list leaves -1, which means no selection.
void frmLogon::SeleccionarEmpresa()
{
    int i = -1;
    if (!m_idEmpresaRun.isEmpty())
        i = cboEmpresa->findData(m_idEmpresaRun);
    // The company is known by its id: the users-and-companies file may have
    // renamed it since. Only a value kept without one is looked up by name.
    if (i < 0 && !m_idUltimaEmpresa.trimmed().isEmpty())
        i = cboEmpresa->findData(m_idUltimaEmpresa.trimmed());
    else if (i < 0 && !mstrUltimaEmpresa.trimmed().isEmpty())
        i = cboEmpresa->findText(mstrUltimaEmpresa.trimmed(), Qt::MatchFixedString);
    if (i < 0 && cboEmpresa->count() > 0)
        i = 0;
    cboEmpresa->setCurrentIndex(i);
}

// Enters the company step for the user just accepted; mlngIdUsuario and m_strUser must already be
// set. The list is filled and sorted before SeleccionarEmpresa, since sorting moves the indexes.
void frmLogon::MostrarEmpresas()
{
    CUsuariosCtrl usuarios;
    cmdAdministrar->setEnabled(usuarios.BlnPermisoAdministrador(mlngIdUsuario));
    lblUsuario->setText(m_strUser + QStringLiteral(" - ") + usuarios.getDescUsuario(QString::number(mlngIdUsuario)));
    COrdenantesCtrl().Carga_combo_ordenantes(cboEmpresa, mlngIdUsuario);
    ordenarLista(cboEmpresa);
    SeleccionarEmpresa();
    fraEmpresa->show();
    fraUsuario->hide();
    // From here on the rest of the program sees this user as the one logged on.
    glngIdUsuario = mlngIdUsuario;
    CmdAceptarEmpresa->show();
    cmdAceptar->hide();
    ajustarTamano();
}

// Company step for a change of company: the user comes from the globals of the run instead of a
// new logon, and m_idEmpresaRun makes the company in use the preferred entry.
void frmLogon::MostrarSeleccionEmpresa(const QString& strUser)
{
    m_strUser = strUser;
    m_idEmpresaRun = gstrIdOrdenante;
    mlngIdUsuario = glngIdUsuario;
    lblUsuario->setText(strUser + QStringLiteral(" - ")
                        + CUsuariosCtrl().getDescUsuario(QString::number(glngIdUsuario)));
    COrdenantesCtrl().Carga_combo_ordenantes(cboEmpresa, glngIdUsuario);
    ordenarLista(cboEmpresa);
    SeleccionarEmpresa();
    fraEmpresa->show();
    fraUsuario->hide();
    CmdAceptarEmpresa->show();
    cmdAceptar->hide();
    ajustarTamano();
}

// Both accept buttons and the Enter key arrive here. The step is decided by the frame and not by
// the button pressed: after an administrator's visit to the companies window, CmdAceptarEmpresa is
// showing while the user step is still in place.
void frmLogon::Aceptar()
{
    if (!fraEmpresa->isHidden())
        AceptarEmpresa();
    else
        AceptarUsuario();
}

void frmLogon::AceptarUsuario()
{
    // While a wait is running no attempt is made, whichever way the call arrived.
    if (m_tmrEspera->isActive())
        return;
    PunteroEspera puntero;
    const QString codigo = cboUsuario->currentText();
    CUsuariosCtrl usuarios;
    auto resultado = usuarios.Logon(codigo, txtPassword->text().trimmed());
    // Decided on the first answer only. A password change that is cancelled, or whose second logon
    // is refused, is reported as a rejection but adds nothing to the wait.
    bool contar = resultado == CUsuariosCtrl::ResultadoLogon::Rechazado;
    if (resultado == CUsuariosCtrl::ResultadoLogon::CambiarPassword) {
        // The normal pointer comes back while the user types in the password window, and the wait
        // pointer returns for the rest of the check.
        puntero.restaurar();
        FrmConfirmPasword confirmar(this);
        confirmar.exigirNueva();
        confirmar.txtUsuario->setText(codigo.trimmed());
        if (Ventanas::modal(confirmar) == QDialog::Accepted) {
            // The new password is copied to this window's box so that the second Logon checks the
            // one just entered.
            txtPassword->setText(confirmar.txtPassword->text());
            resultado = usuarios.Logon(codigo, txtPassword->text().trimmed());
        } else {
            CUsuariosCtrl::OlvidarCambioPendiente();
            resultado = CUsuariosCtrl::ResultadoLogon::Rechazado;
        }
        puntero.esperar();
    }
    switch (resultado) {
    case CUsuariosCtrl::ResultadoLogon::Rechazado:
    // A second request to change the password is handled as a rejection, so the user is not sent
    // round the same window again.
    case CUsuariosCtrl::ResultadoLogon::CambiarPassword: {
        puntero.restaurar();
        MsgBox::Show(LoadResString(10602) + QStringLiteral("\r\n") + LoadResString(10616), vb::vbInformation,
                     kTituloRechazo, this);
        PasswordRechazada();
        if (contar) {
            // fallo counts the failed try and returns the wait in milliseconds; 0 means the next
            // try may follow at once.
            const int ms = m_espera.fallo();
            if (ms > 0) {
                m_tmrEspera->start(ms);
                Esperando(true);
            }
        }
        return;
    }
    case CUsuariosCtrl::ResultadoLogon::Inactivo:
        puntero.restaurar();
        MsgBox::Show(LoadResString(10601) + QStringLiteral("\r\n") + LoadResString(10616), vb::vbInformation,
                     kTituloRechazo, this);
        PasswordRechazada();
        return;
    case CUsuariosCtrl::ResultadoLogon::Aceptado:
        break;
    }
    // Reached only when the logon was accepted; the other results have returned. It reports the
    // success to the failure counter.
    m_espera.acierto();
    mlngIdUsuario = usuarios.getIdUsuario(codigo);
    m_strUser = codigo;
    if (usuarios.blnAdministrador(mlngIdUsuario)) {
        mlngIdUsuarioInicial = mlngIdUsuario;
        puntero.restaurar();
        frmEmpresas empresas(this);
        empresas.mlngIdAdministrador = mlngIdUsuarioInicial;
        Ventanas::modal(empresas);
        // The companies window leads on to the users, who may have changed there. The
        // administrator stays in the user step and does not continue to the company list.
        RecargarUsuarios();
        CmdAceptarEmpresa->show();
        cmdAceptar->hide();
        ajustarTamano();
        return;
    }
    MostrarEmpresas();
}

void frmLogon::AceptarEmpresa()
{
    if (cboEmpresa->count() == 0) {
        // A user linked to no company would otherwise press Aceptar in vain.
        MsgBox::Show(LoadResString(11399), vb::vbInformation, LoadResString(10675), this);
        return;
    }
    if (cboEmpresa->currentText().trimmed().isEmpty())
        return;
    // The id travels as item data, so two companies with the same name are still told apart.
    gstrIdOrdenante = cboEmpresa->currentData().toString();
    gstrIdRemesaSR = QString::number(qint64(CRemesasDB().GetIdRemesaEmpresaSR()));
    ClassRegistry registro;
    // User, company name and company id are kept for the next start, where the id is preferred and
    // the name serves when there is none.
    registro.CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), QStringLiteral("Usuario"),
                            m_strUser);
    registro.CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), QStringLiteral("Empresa"),
                            cboEmpresa->currentText().trimmed());
    registro.CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), kValorIdEmpresa,
                            gstrIdOrdenante);
    // The main window is up before the logon goes, so the run never stands
    // without a window.
    VentanaPrincipal::Mostrar(m_strUser);
    Descargar();
}

void frmLogon::cmdAdministrar_Click()
{
    mlngIdUsuarioInicial = mlngIdUsuario;
    // The current choice is noted before the list is refilled, so SeleccionarEmpresa can return to
    // it. If that company was deleted meanwhile, the other preferences apply.
    if (!cboEmpresa->currentText().trimmed().isEmpty()) {
        mstrUltimaEmpresa = cboEmpresa->currentText();
        m_idEmpresaRun = cboEmpresa->currentData().toString();
    }
    frmEmpresas empresas(this);
    empresas.mlngIdAdministrador = mlngIdUsuarioInicial;
    Ventanas::modal(empresas);
    COrdenantesCtrl().Carga_combo_ordenantes(cboEmpresa, mlngIdUsuario);
    ordenarLista(cboEmpresa);
    SeleccionarEmpresa();
    ajustarTamano();
}

void frmLogon::cmdCancelar_Click()
{
    // In the user step, cancelling means leaving the program, and reject asks for confirmation. In
    // the company step it only goes back to the user step.
    if (fraEmpresa->isHidden()) {
        reject();
        return;
    }
    CargarUsuarios();
    MostrarPasoUsuario();
    // The user who reached the company step stays chosen.
    if (!ElegirUsuario(m_strUser))
        SeleccionarUltimoUsuario();
    // Cleared explicitly: choosing the same index again emits no currentIndexChanged, so the old
    // password would remain. The focus comes last because EnfocarPassword does nothing while the
    // user frame is hidden.
    txtPassword->clear();
    EnfocarPassword();
}

void frmLogon::cmdImportar_Click()
{
    if (!s_importarUsuarios)
        return;
    s_importarUsuarios(*this);
    RecargarUsuarios();
}

// Turns the wait on or off: both accept buttons, the notice and the one-second timer change
// together. m_tmrEspera must be started before turning it on, because mostrarEspera reads the
// remaining time from it.
void frmLogon::Esperando(bool on)
{
    cmdAceptar->setEnabled(!on);
    CmdAceptarEmpresa->setEnabled(!on);
    // A greyed Aceptar says nothing by itself: the window tells how long.
    lblEspera->setVisible(on);
    if (on) {
        mostrarEspera();
        m_tmrCuenta->start();
    } else {
        m_tmrCuenta->stop();
    }
    ajustarTamano();
}

void frmLogon::mostrarEspera()
{
    const int ms = m_tmrEspera->isActive() ? m_tmrEspera->remainingTime() : 0;
    const QString aviso = EsperaLogon::aviso(ms);
    // An unchanged notice skips the new layout, so the window is resized only when the text
    // differs.
    if (aviso == lblEspera->text())
        return;
    lblEspera->setText(aviso);
    ajustarTamano();
}

// A part shown or hidden changes the hints only once the layouts run again:
// the size is taken from fresh ones, so the notice fits and goes with its line.
void frmLogon::ajustarTamano()
{
    // The two inner layouts go first, because the outer one takes its size from theirs.
    for (QLayout* l : {fraUsuario->layout(), fraEmpresa->layout(), layout()}) {
        l->invalidate();
        l->activate();
    }
    setFixedSize(sizeHint());
}

void frmLogon::tmrEspera_Timer()
{
    m_tmrEspera->stop();
    Esperando(false);
}

// Closing. -------------------------------------------------------------------

void frmLogon::Descargar()
{
    // Set before closing, since closing a dialog can call reject, which would otherwise ask
    // whether to leave the program.
    m_cierrePrograma = true;
    m_inactividad->desactivar();
    // done gives Accepted to a caller that runs this window modally. After a failed start the
    // window is already hidden and only close is needed.
    if (isVisible())
        done(QDialog::Accepted);
    close();
}

// Catches every cancelling close, including Escape and the title bar. If the end is already
// decided it just closes; otherwise it asks, with No as default, and a Yes ends the whole program.
void frmLogon::reject()
{
    if (m_cierrePrograma) {
        // Only this window's hold on the watch: the main window may hold it too.
        m_inactividad->desactivar();
        QDialog::reject();
        return;
    }
    Ventanas::ejecutar(this, [this] {
        if (MsgBox::Show(LoadResString(10676), vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, LoadResString(10675),
                         this)
            != vb::vbYes)
            return;
        m_cierrePrograma = true;
        m_inactividad->desactivar();
        QDialog::reject();
        SalirAplicacion();
    });
}

void frmLogon::cierrePorInactividad()
{
    // The countdown ran out: the same orderly end as a confirmed exit.
    m_cierrePrograma = true;
    m_inactividad->desactivar();
    // Calls the base version, not this class's reject, so nobody has to answer a question at an
    // unattended desk.
    QDialog::reject();
    SalirAplicacion();
}

void frmLogon::SalirAplicacion()
{
    try {
        // The connection is closed before the database is compacted, and a failure in closing
        // skips the compacting. Either failure is shown, and the steps below still run so the
        // program ends.
        gobjConexion->closeConnection();
        Tools::CompactarBDSalida();
    } catch (const Failure& f) {
        ManejoFallos::mostrar(f);
    }
    gobjConexion.Liberar();
    modCapturar::FinalizarCaptura(nullptr, glngMinutosInactividad);
    // Comes last, when the connection has been released and the capture finished.
    SalidaPrograma::pedir(0);
}

void frmLogon::keyPressEvent(QKeyEvent* event)
{
    Ventanas::ejecutar(this, [&] {
        // Enter accepts the visible step, as its default button would. It
        // comes here once, also from the password box: that box's step may
        // already be gone when it arrives, so no signal of the box runs it.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            QPushButton* aceptar = fraEmpresa->isHidden() ? cmdAceptar : CmdAceptarEmpresa;
            // With a button focused, Enter does not accept here, so Enter on Cancelar cannot log
            // the user on. A disabled button, as during a wait, blocks the key too.
            if (aceptar->isEnabled() && !qobject_cast<QPushButton*>(focusWidget()))
                Aceptar();
            return;
        }
        gblnActividad = true;
        Globals::TeclaEscape(event->key() == Qt::Key_Escape ? 27 : event->key(), this);
    });
}

// Moving the mouse counts as activity for the inactivity watch; mouse tracking, set in the
// constructor, delivers these moves without a button pressed.
void frmLogon::mouseMoveEvent(QMouseEvent* event)
{
    gblnActividad = true;
    QDialog::mouseMoveEvent(event);
}

// Entry points of the main window. ------------------------------------------------

bool frmLogon::CambioUsuario(QWidget* principal)
{
    if (MsgBox::Show(LoadResString(10674) + QLatin1Char(' ') + LoadResString(10051), vb::vbYesNo | vb::vbQuestion,
                     LoadResString(10675), principal)
        != vb::vbYes)
        return false;
    VentanaPrincipal::Descargar(principal);
    // Created on the heap because it is shown without blocking and outlives this call;
    // WA_DeleteOnClose frees it when it closes.
    auto* logon = new frmLogon;
    logon->setAttribute(Qt::WA_DeleteOnClose);
    logon->Cargar(Modo::CambioUsuario);
    if (gblnSalir) {
        if (logon->falloSinAviso())
            MsgBox::Show(LoadResString(10603) + QStringLiteral("\r\n") + LoadResString(10604),
                         vb::vbOKOnly | vb::vbCritical, QStringLiteral("Acceso a ZVIngresos"));
        logon->Descargar();
        // Thrown after the logon has been unloaded, so the failed start ends the program instead
        // of returning to a caller whose main window has gone.
        throw SalidaPrograma(1);
    }
    logon->show();
    return true;
}

// Lets the same user choose another company. Cargar unloads the main window itself, once the
// company list is filled. The logon is modal here and lives on the stack, so this call returns
// only when it closes.
void frmLogon::CambioEmpresa(QWidget* principal, const QString& strUser)
{
    frmLogon logon;
    logon.Cargar(Modo::CambioEmpresa, strUser, principal);
    if (gblnSalir) {
        if (logon.falloSinAviso())
            MsgBox::Show(LoadResString(10603) + QStringLiteral("\r\n") + LoadResString(10604),
                         vb::vbOKOnly | vb::vbCritical, QStringLiteral("Acceso a ZVIngresos"));
        logon.Descargar();
        throw SalidaPrograma(1);
    }
    Ventanas::modal(logon);
}
