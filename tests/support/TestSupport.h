#pragma once

#include "Failure.h"
#include "MsgBox.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

/// Before the application object: headless unless a platform was chosen.
void antesDeLaAplicacion();
/// After it: built-in files, Spanish regional settings, strict scripted
/// dialogs, GoogleTest's own arguments.
void prepararPruebas(int& argc, char** argv);

/// Path of a file of the source tree, e.g. "src/resources/schema.sql".
QString sourcePath(const QString& relative);
/// Path of a file under tests/fixtures.
QString fixturePath(const QString& name);
/// Path of a file of the build tree, e.g. "tools/inicio.mcr".
QString buildPath(const QString& relative);

/// Runs `fn` and returns the failure it raised; fails the test when none.
template <typename Fn>
Failure fallaCon(Fn&& fn)
{
    try {
        fn();
    } catch (const Failure& f) {
        return f;
    }
    ADD_FAILURE() << "no failure raised";
    return Failure(0, QString(), QString());
}

/// A fresh temporary folder, removed when the test ends.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    /// Writes `bytes` to `name` inside the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
};

/// Base fixture: message boxes scripted (strict) and emptied, the clock
/// fixed, the shared run state and the program folder reset, Spanish
/// regional settings. The tear-down fails the test for an unanswered or
/// wrongly answered box, for answers left unused and for modal dialogs or
/// write transactions left open.
class ZviTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Fails the test for the infractions of strict mode so far and for
    /// answers still queued (the tear-down runs it too).
    static void comprobarDialogos();

    /// Message boxes shown so far.
    static const QList<MsgBox::Shown>& shown() { return MsgBox::shown(); }
    /// The clock reads `instant` until the test ends.
    static void setNow(const QDateTime& instant);
};

// Readable QString in GoogleTest messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
