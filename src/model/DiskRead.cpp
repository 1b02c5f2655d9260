// The door's reading: a file read whole, never past its kind's largest size,
// and the user's settings file outside the data folder.
#include "model/DiskShared.h"

#include "model/AppState.h"
#include "model/VbError.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace disk::detail;

namespace {

QString kindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Project: return QStringLiteral("project file");
    case FileKind::Task: return QStringLiteral("task file");
    case FileKind::Sub: return QStringLiteral("sub file");
    case FileKind::Firmware: return QStringLiteral("firmware file");
    case FileKind::DatalogList: return QStringLiteral("datalog list");
    case FileKind::Lock: return QStringLiteral("lock file");
    case FileKind::Settings: return QStringLiteral("settings file");
    }
    return QStringLiteral("file");
}

// Why a path could not be looked at or opened, asked of the file system only
// then: nearly every open succeeds.
[[noreturn]] void raiseOpenFailure(const QString& path)
{
    struct stat st {};
    const QString folder = folderOf(path);
    if (::stat(nameOf(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        raiseError(Err::PathNotFound);
    if (::lstat(nameOf(path).constData(), &st) != 0)
        raiseError(Err::FileNotFound);
    raiseError(Err::PathFileAccess);
}

// A folder does not open as a file; a FIFO, a socket or a device is never
// read, nor a file larger than its kind allows.
void checkReadable(const struct stat& st, FileKind kind)
{
    if (S_ISDIR(st.st_mode))
        raiseError(Err::PathFileAccess);
    if (!S_ISREG(st.st_mode))
        raiseError(Err::PathFileAccess, QStringLiteral("Not a regular file"));
    if (st.st_size > LargestFile(kind))
        raiseError(Err::PathFileAccess, tooLargeText(kind));
}

}  // namespace

namespace disk::detail {

QString tooLargeText(FileKind kind)
{
    return QStringLiteral("Too large for a %1 (over %2)")
        .arg(kindName(kind),
             LargestFile(kind) >= kMegabyte ? QStringLiteral("%1 MB").arg(LargestFile(kind) / kMegabyte)
                                            : QStringLiteral("%1 bytes").arg(LargestFile(kind)));
}

// Reads the open file to its end: the bytes its size promises and one more
// in the first read, then whatever it has beyond them (a file that grew, or
// one whose size is not known), never more than one byte over `largest`. 0,
// or the system's error number of the read that failed.
int readAllFrom(int fd, qint64 size, qint64 largest, QByteArray& data)
{
    data.resize(qsizetype(std::min(size, largest) + 1));
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > largest)
                break;
            data.resize(qsizetype(std::min<qint64>(largest + 1, std::max<qint64>(2 * qint64(got), 4096))));
        }
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    data.resize(got);
    return 0;
}

}  // namespace disk::detail

// ---- Reading a file whole ----

qint64 LargestFile(FileKind kind)
{
    switch (kind) {
    // Six port lines, at most 9 tasks and 8 subs, and the named values: even
    // a few thousand constants and ranges stay well under 1 MB.
    case FileKind::Project: return 4 * kMegabyte;
    // A grid holds at most 80 commands, a record of well under 300 bytes each:
    // 80 blocks whose bodies are full make 6480 records, under 2 MB.
    case FileKind::Task:
    case FileKind::Sub: return 8 * kMegabyte;
    // A 16 KB image, even in S-records of one byte each, is under 250 KB.
    case FileKind::Firmware: return 1 * kMegabyte;
    // The brick's datalog holds at most 32767 entries, a line of the list each.
    case FileKind::DatalogList: return 16 * kMegabyte;
    // A process number, the program's and the computer's names and two ids.
    case FileKind::Lock: return 4096;
    // A few dozen preferences.
    case FileKind::Settings: return 1 * kMegabyte;
    }
    return kMegabyte;
}

QByteArray ReadWholeFile(const QString& path, FileKind kind)
{
    const QByteArray name = nameOf(path);
    // Opened without waiting (a FIFO opened for reading waits for a writer)
    // and not through a link at its own name; what was opened is then looked
    // at through its handle, which no later change of the path can move. A
    // link there is followed only once it is found to stay inside.
    if (name.isEmpty())
        raiseOpenFailure(path);
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    Descriptor d{::open(name.constData(), flags | O_NOFOLLOW)};
    const bool link = d.fd < 0 && errno == ELOOP;
    const QString outside = fileOutsideReason(path, link);
    if (!outside.isEmpty())
        raiseError(Err::PathFileAccess, outside);
    if (link)
        d.fd = ::open(name.constData(), flags);
    if (d.fd < 0)
        raiseOpenFailure(path);
    struct stat st {};
    if (::fstat(d.fd, &st) != 0)
        raiseError(Err::PathFileAccess);
    checkReadable(st, kind);

    QByteArray data;
    if (readAllFrom(d.fd, st.st_size, LargestFile(kind), data) != 0)
        raiseError(DeviceIoError);
    if (data.size() > LargestFile(kind))
        raiseError(Err::PathFileAccess, tooLargeText(kind));
    return data;
}

namespace disk {

Content ContentOf(const QByteArray& bytes) { return {qint64(bytes.size()), bytes}; }

QByteArray ReadUserFile(const QString& path, FileKind kind, QString& refusal, QString& writeTo)
{
    refusal.clear();
    writeTo = path;
    const QString fileName = lastPart(path);
    const QString folder = folderOf(path);
    struct stat st {};
    if (::stat(nameOf(folder).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        refusal = QStringLiteral("Not a folder: ") + folder;
        return {};
    }
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    Descriptor d{::open(nameOf(path).constData(), flags | O_NOFOLLOW)};
    const bool link = d.fd < 0 && errno == ELOOP;
    if (link)
        d.fd = ::open(nameOf(path).constData(), flags);
    if (d.fd < 0) {
        if (link && errno == ENOENT)
            refusal = QStringLiteral("A link that leads to nothing: ") + fileName;
        else if (errno != ENOENT)
            refusal = QStringLiteral("%1: %2").arg(systemErrorText(errno), fileName);
        return {};
    }
    if (::fstat(d.fd, &st) != 0) {
        refusal = QStringLiteral("%1: %2").arg(systemErrorText(errno), fileName);
        return {};
    }
    // A link is the user's choice only where it leads to a regular file of
    // the user's own.
    if (!S_ISREG(st.st_mode) || (link && st.st_uid != ::geteuid())) {
        const QString words = link ? QStringLiteral("a link") : EntryWords(path);
        refusal = QStringLiteral("Not a regular file (%1): %2").arg(words, fileName);
        return {};
    }
    if (st.st_size > LargestFile(kind)) {
        refusal = tooLargeText(kind) + QStringLiteral(": ") + fileName;
        return {};
    }
    if (link)
        writeTo = handlePath(d.fd);
    QByteArray data;
    if (const int code = readAllFrom(d.fd, st.st_size, LargestFile(kind), data); code != 0)
        refusal = QStringLiteral("%1: %2").arg(systemErrorText(code), fileName);
    else if (data.size() > LargestFile(kind))
        refusal = tooLargeText(kind) + QStringLiteral(": ") + fileName;
    return refusal.isEmpty() ? data : QByteArray();
}

}  // namespace disk
