#pragma once
// The names a write's new file has (model/Disk.h): ".qm-", the computer's id,
// its start's, the process and six letters, then ".qmtmp", for tests that
// leave such files where a save or an opening clears what is left.
#include <QByteArray>
#include <QString>
#include <QSysInfo>

namespace filetest {

// This computer's id as the names carry it (32 hex letters).
inline QByteArray thisMachineId() { return QSysInfo::machineUniqueId().toLower(); }

// The id of this computer's start as the names carry it (its first 8 hex letters).
inline QByteArray thisStartId() { return QSysInfo::bootUniqueId().toLower().replace('-', "").left(8); }

inline QString pendingName(const QByteArray& machine, const QByteArray& start, qint64 process, const char* letters)
{
    return QStringLiteral(".qm-%1-%2-%3-%4.qmtmp")
        .arg(QString::fromLatin1(machine), QString::fromLatin1(start))
        .arg(process)
        .arg(QLatin1String(letters));
}

// A process number no process has here (above the system's largest).
constexpr qint64 kGoneProcess = 4194999;

}  // namespace filetest
