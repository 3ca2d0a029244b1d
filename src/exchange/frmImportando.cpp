/*
 * Shows how a file import advances and collects its messages, driven entirely by the code that
 * imports. `Cargar` comes first, then `progreso` and `anotar` as the work goes on, and `Finalizar`
 * swaps the progress frame for the completion one. The waiting wheel works out its position from a
 * clock at each paint, so it moves both with its own timer and with the repaints that `progreso`
 * forces.
 */
#include "frmImportando.h"

#include "AyudasVentana.h"
#include "MsgBox.h"
#include "Ventanas.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

/// A wheel of twelve spokes, the brightest one turning with the time: it
/// turns by its timer while events run and, during an import that runs
/// without them, each time the window repaints it.
class RuedaEspera : public QWidget {
public:
    // Only the clock starts here; the timer waits for the first `showEvent`.
    explicit RuedaEspera(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(40, 40);
        m_reloj.start();
        m_tic = new QTimer(this);
        m_tic->setInterval(80);
        connect(m_tic, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }

protected:
    // It turns only while it is on view.
    void showEvent(QShowEvent*) override { m_tic->start(); }
    void hideEvent(QHideEvent*) override { m_tic->stop(); }

    // The position comes from the elapsed time, not from a count of ticks, so late paints make the
    // wheel jump ahead instead of slowing down. One turn takes 12 x 80 = 960 ms; at 1000 ms, 1000
    // / 80 = 12 and `activo` is 0 again.
    void paintEvent(QPaintEvent*) override
    {
        constexpr int kRayos = 12;
        const int activo = int((m_reloj.elapsed() / 80) % kRayos);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the origin at the centre, each `rotate` below turns the next spoke about the middle
        // of the wheel.
        p.translate(width() / 2.0, height() / 2.0);
        const double radio = std::min(width(), height()) / 2.0;
        QPen pluma(palette().color(QPalette::Highlight));
        pluma.setWidthF(radio / 5.0);
        pluma.setCapStyle(Qt::RoundCap);
        for (int i = 0; i < kRayos; ++i) {
            QColor c = pluma.color();
            // Spoke `activo` is the faintest and the one before it the brightest. With `activo` 3,
            // spoke 3 gets 0.15, spoke 4 about 0.23 and spoke 2 gets 1.0. Adding `kRayos` keeps
            // the remainder from being negative when `i` is below `activo`.
            c.setAlphaF(0.15 + 0.85 * double((i - activo + kRayos) % kRayos) / (kRayos - 1));
            QPen rayo = pluma;
            rayo.setColor(c);
            p.setPen(rayo);
            // At 40 x 40 the radius is 20, so the spoke runs from 9 to 17 pixels from the centre;
            // the round cap of the 4 pixel pen adds 2 and still fits.
            p.drawLine(QPointF(0, -radio * 0.45), QPointF(0, -radio * 0.85));
            p.rotate(360.0 / kRayos);
        }
    }

private:
    QElapsedTimer m_reloj;
    QTimer* m_tic = nullptr;
};

QLabel* etiquetaNegrita(QWidget* padre, const char* nombre, const QString& texto)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

frmImportando::frmImportando(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmImportando"));
    setWindowTitle(QStringLiteral("Importación de ficheros"));

    fraImportando = new QGroupBox(this);
    fraImportando->setObjectName(QStringLiteral("fraImportando"));
    Label1 = etiquetaNegrita(fraImportando, "Label1", QStringLiteral("Importando Datos ..."));
    Gif89a1 = new RuedaEspera(fraImportando);
    Gif89a1->setObjectName(QStringLiteral("Gif89a1"));
    prgImportando = new QProgressBar(fraImportando);
    prgImportando->setObjectName(QStringLiteral("prgImportando"));
    // An empty range makes the bar a busy indicator until `progreso` brings a total above zero.
    prgImportando->setRange(0, 0);
    auto* filaImportando = new QHBoxLayout;
    filaImportando->addWidget(Label1, 1);
    filaImportando->addWidget(Gif89a1);
    auto* columnaImportando = new QVBoxLayout(fraImportando);
    columnaImportando->addLayout(filaImportando);
    columnaImportando->addWidget(prgImportando);

    fraImpFinalizada = new QGroupBox(this);
    fraImpFinalizada->setObjectName(QStringLiteral("fraImpFinalizada"));
    Label2 = etiquetaNegrita(fraImpFinalizada, "Label2", QStringLiteral("Importación finalizada "));
    auto* columnaFinalizada = new QVBoxLayout(fraImpFinalizada);
    columnaFinalizada->addWidget(Label2);
    fraImpFinalizada->hide();

    txtIncidencias = new QPlainTextEdit(this);
    txtIncidencias->setObjectName(QStringLiteral("txtIncidencias"));
    txtIncidencias->setReadOnly(true);
    txtIncidencias->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtIncidencias->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtIncidencias->setMinimumSize(txtIncidencias->fontMetrics().averageCharWidth() * 96,
                                   txtIncidencias->fontMetrics().lineSpacing() * 16);

    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setDefault(true);

    cboCaracteres = new QComboBox(this);
    cboCaracteres->setObjectName(QStringLiteral("cboCaracteres"));
    lblConversion = new QLabel(this);
    lblConversion->setObjectName(QStringLiteral("lblConversion"));
    lblInvalidos = new QLabel(this);
    lblInvalidos->setObjectName(QStringLiteral("lblInvalidos"));
    // These controls are in no layout and only hold the filter's data. Hiding them explicitly
    // keeps them from appearing when the dialog is shown.
    for (QWidget* oculto : {static_cast<QWidget*>(cboCaracteres), static_cast<QWidget*>(lblConversion),
                            static_cast<QWidget*>(lblInvalidos)})
        oculto->hide();

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(fraImportando);
    todo->addWidget(fraImpFinalizada);
    todo->addWidget(txtIncidencias, 1);
    todo->addLayout(botones);

    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, [this] { accept(); });
}

// Call it once per window, since a second call would add the conversions to `cboCaracteres` again.
// The size is settled before centring.
void frmImportando::Cargar()
{
    adjustSize();
    Globals::CentrarFormulario(this);
    if (!Tools::blnCargarFiltroCaracteres(m_filtro)) {
        MsgBox::Show(QStringLiteral("No se ha encontrado el fichero de filtro de caracteres, no se aplicará dicho filtro"),
                     vb::vbInformation, windowTitle(), this);
        // Leaves the combo box and both labels empty; the import window itself remains usable.
        return;
    }
    for (const FiltroCaracteres::Conversion& c : m_filtro.conversiones())
        cboCaracteres->addItem(QString::number(c.codigo), int(c.ansi));
    lblConversion->setText(QString::number(m_filtro.conversiones().size()));
    lblInvalidos->setText(QString::number(m_filtro.invalidos().size()));
}

// Adds no line break, so the caller puts its own in `texto`. The cursor is moved first because the
// user may have clicked elsewhere in the text, and the insertion happens at the cursor.
void frmImportando::anotar(const QString& texto)
{
    txtIncidencias->moveCursor(QTextCursor::End);
    txtIncidencias->insertPlainText(texto);
    txtIncidencias->verticalScrollBar()->setValue(txtIncidencias->verticalScrollBar()->maximum());
}

void frmImportando::progreso(qsizetype hechas, qsizetype total)
{
    // The bar takes `int` values, so both counts are capped at 2^30 (1073741824), not scaled. A
    // total of 0 keeps the busy indicator.
    const int maximo = int(std::min<qsizetype>(total, 1 << 30));
    if (prgImportando->maximum() != maximo)
        prgImportando->setRange(0, maximo);
    prgImportando->setValue(int(std::min<qsizetype>(hechas, maximo)));
    // A few pictures a second are enough to show that the work goes on.
    if (!isVisible() || (m_ultimoPintado.isValid() && m_ultimoPintado.elapsed() < 60 && hechas < total))
        return;
    // Calls at 0, 30 and 70 ms paint, skip and paint. The call where `hechas` reaches `total` is
    // not held back, so the final state gets drawn.
    m_ultimoPintado.start();
    // Paints without handling input: a click on `cmdAceptar` waits until the event loop runs
    // again.
    repaint();
}

// Hiding the frame hides the wheel inside it, which stops its timer. The dialog stays open so that
// the messages can be read.
void frmImportando::Finalizar()
{
    fraImportando->hide();
    fraImpFinalizada->show();
}
