// An empty Qt Widgets window, started and ended as the program is when its
// start-up is timed: shown, then the run ends once it has been exposed.
// The floor the program's start-up is measured against.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

void terminarAlMostrar(QWidget* w)
{
    if (w->windowHandle() && w->windowHandle()->isExposed())
        QCoreApplication::exit(0);
    else
        QTimer::singleShot(0, w, [w] { terminarAlMostrar(w); });
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget ventana;
    ventana.show();
    QTimer::singleShot(0, &ventana, [&ventana] { terminarAlMostrar(&ventana); });
    return app.exec();
}
