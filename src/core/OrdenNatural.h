#pragma once

#include <QCollator>
#include <QString>

/// Names in a list as a clerk reads them: Spanish order, case aside, and the
/// numbers within them by value ("Remesa automática 5" before "… 11").
namespace OrdenNatural {

/// A collator of the rule; each user keeps its own, as collators are not
/// shared between threads.
QCollator colacion();
/// True when `a` goes before `b`.
bool antes(const QString& a, const QString& b);

} // namespace OrdenNatural
