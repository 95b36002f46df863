/*
 * Launches another executable detached and ends the current process immediately; also reports this
 * executable's path and the system locale name.
 */
#include "platform/qt/QtProcessControl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStringList>
#include <cstdlib>

namespace kv {

bool QtProcessControl::StartProgram(const std::string& program, const std::vector<std::string>& args)
{
    const QString path = QString::fromStdString(program);
    if (!QFileInfo(path).isExecutable()) return false;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    // The started program runs detached, with its own folder as working directory.
    return QProcess::startDetached(path, list, QFileInfo(path).absolutePath());
}

// std::_Exit skips destructors and atexit handlers.
void QtProcessControl::ExitNow() { std::_Exit(0); }

std::string ExecutablePath()
{
    // Works before a QCoreApplication exists.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // canonicalFilePath follows the link to the real file and gives "" when it cannot be resolved.
    return self.canonicalFilePath().toStdString();
}

std::string SystemLocaleName() { return QLocale::system().name().toStdString(); }

}  // namespace kv
