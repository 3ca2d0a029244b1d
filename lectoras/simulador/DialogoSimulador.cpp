/*
 * Edits the five settings that the simulated reader takes from its Config.ini. The constructor
 * builds the widgets and fills them from the file; nothing is written until accept(), which checks
 * the script name, saves the keys in turn and closes the dialog only if all of that worked.
 * Simulador::Configurar rereads the file after an accepted result, so the dialog passes no values
 * back directly.
 */
#include "DialogoSimulador.h"

#include "IniFile.h"
#include "Rutas.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// These section names must match kSeccionLectora and kSeccionSimulador in Simulador.cpp, or the
// reader would not see what is saved here.
const QString kLectora = QStringLiteral("LectoraUSB");
const QString kSimulador = QStringLiteral("Simulador");
} // namespace

DialogoSimulador::DialogoSimulador(const QString& configIni, QWidget* parent)
    : QDialog(parent)
    , m_configIni(configIni)
    , m_dirImg(new QLineEdit(this))
    , m_tipoAux(new QLineEdit(this))
    , m_guion(new QLineEdit(this))
    , m_ritmo(new QSpinBox(this))
    , m_activa(new QCheckBox(QStringLiteral("Lectora preparada al empezar"), this))
    , m_aviso(new QLabel(this))
{
    setObjectName(QStringLiteral("frmConfigSimulador"));
    setWindowTitle(QStringLiteral("Configuración del simulador de lectora"));
    m_dirImg->setObjectName(QStringLiteral("txtDirectorioImg"));
    m_tipoAux->setObjectName(QStringLiteral("txtTipoImagenAUX"));
    m_guion->setObjectName(QStringLiteral("txtGuion"));
    m_ritmo->setObjectName(QStringLiteral("spnRitmo"));
    m_activa->setObjectName(QStringLiteral("chkActiva"));
    m_aviso->setObjectName(QStringLiteral("lblAviso"));
    // The range is set before setValue, which clamps to it: a stored pace of -5 shows as 0 and
    // 4000000 as 3600000, one hour.
    m_ritmo->setRange(0, 3600000);
    m_ritmo->setSuffix(QStringLiteral(" ms"));

    const IniFile ini(m_configIni);
    m_dirImg->setText(Rutas::recortar(ini.read(kLectora, QStringLiteral("DirectorioImg"))));
    m_tipoAux->setText(Rutas::recortar(ini.read(kLectora, QStringLiteral("TipoImagenAUX"))));
    // The defaults from here on repeat those of Simulador::leerConfiguracion, so a file without
    // these keys shows what the reader really uses.
    m_guion->setText(Rutas::recortar(ini.read(kSimulador, QStringLiteral("Guion"), QStringLiteral("guion.txt"))));
    m_ritmo->setValue(ini.read(kSimulador, QStringLiteral("Ritmo"), QStringLiteral("0")).toInt());
    m_activa->setChecked(ini.read(kSimulador, QStringLiteral("Activa"), QStringLiteral("1")) != QLatin1String("0"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Directorio de imágenes:"), m_dirImg);
    form->addRow(QStringLiteral("Tipo de imagen auxiliar:"), m_tipoAux);
    form->addRow(QStringLiteral("Guion de documentos:"), m_guion);
    form->addRow(QStringLiteral("Ritmo de alimentación (0 = solo con Leer):"), m_ritmo);
    form->addRow(QString(), m_activa);

    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("cmdAceptar"));
    aceptar->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    connect(aceptar, &QPushButton::clicked, this, &DialogoSimulador::accept);
    connect(cancelar, &QPushButton::clicked, this, &DialogoSimulador::reject);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(aceptar);
    botones->addWidget(cancelar);

    auto* todo = new QVBoxLayout(this);
    todo->addLayout(form);
    todo->addWidget(m_aviso);
    todo->addLayout(botones);
}

void DialogoSimulador::accept()
{
    const QString guion = m_guion->text().trimmed();
    // The check comes before the first write, so a rejected name leaves the file as it was and the
    // dialog open for correction.
    if (!Rutas::esComponenteSimple(guion)) {
        m_aviso->setText(QStringLiteral("El guion debe ser un nombre de fichero de la carpeta de la lectora."));
        return;
    }
    IniFile ini(m_configIni);
    // The && chain stops at the first failed write: keys after it are not attempted, and those
    // before it are not undone.
    const bool ok = ini.write(kLectora, QStringLiteral("DirectorioImg"), m_dirImg->text().trimmed())
                    && ini.write(kLectora, QStringLiteral("TipoImagenAUX"), m_tipoAux->text().trimmed())
                    && ini.write(kSimulador, QStringLiteral("Guion"), guion)
                    && ini.write(kSimulador, QStringLiteral("Ritmo"), QString::number(m_ritmo->value()))
                    && ini.write(kSimulador, QStringLiteral("Activa"),
                                 m_activa->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (!ok) {
        m_aviso->setText(QStringLiteral("No se pudo guardar %1").arg(m_configIni));
        return;
    }
    // The base call is what closes the dialog with the Accepted result that Simulador::Configurar
    // looks for.
    QDialog::accept();
}
