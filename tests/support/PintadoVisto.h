#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

/// An event filter that notes whether the main window was painted.
class PintadoVisto : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()
            && static_cast<QWidget*>(o)->window()->objectName() == QLatin1String("frmZVI"))
            pintada = true;
        return false;
    }
    bool pintada = false;
};
