// Ways to reach a file by its path past the door, one a block: the build
// compiles this source once per block, with PLANT_<name> defined, and the
// door's check (cmake/CheckDiskDoor.cmake) must refuse every one of those
// objects. Without a plant it is code that reaches files only through the
// door, and must pass.
#include "model/Disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLockFile>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextDocumentWriter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

[[maybe_unused]] const char* const Url = "http://example/";

// A helper of the file's own, made where it is used.
template <typename Path>
[[maybe_unused]] int removeLater(const Path& p)
{
    return unlink(p);
}

}  // namespace

// Called from nowhere: the check reads the object only.
int doorPlant([[maybe_unused]] const char* p, [[maybe_unused]] const QString& a, [[maybe_unused]] const QString& b)
{
    int r = 0;
#if defined(PLANT_open_without_colons)
    r = open(p, O_WRONLY | O_CREAT, 0644);
#elif defined(PLANT_open_with_colons)
    r = ::open(p, O_RDONLY);
#elif defined(PLANT_openat)
    r = ::openat(AT_FDCWD, p, O_WRONLY | O_CREAT, 0644);
#elif defined(PLANT_creat)
    r = creat(p, 0644);
#elif defined(PLANT_unlink_without_colons)
    r = unlink(p);
#elif defined(PLANT_unlink_after_a_string_with_slashes)
    std::puts("see http://example/"); r = unlink(p);
#elif defined(PLANT_unlink_in_a_template)
    r = removeLater(p);
#elif defined(PLANT_unlink_by_its_address)
    int (*gone)(const char*) = &::unlink;
    r = gone(p);
#elif defined(PLANT_rename)
    r = std::rename(p, Url);
#elif defined(PLANT_remove)
    r = std::remove(p);
#elif defined(PLANT_mkdir)
    r = mkdir(p, 0755);
#elif defined(PLANT_rmdir)
    r = rmdir(p);
#elif defined(PLANT_symlink)
    r = symlink(Url, p);
#elif defined(PLANT_truncate)
    r = truncate(p, 0);
#elif defined(PLANT_mkstemp)
    char name[] = "/tmp/plantXXXXXX";
    r = mkstemp(name);
#elif defined(PLANT_fopen)
    if (std::FILE* f = std::fopen(p, "w"))
        r = std::fclose(f);
#elif defined(PLANT_ofstream)
    std::ofstream out(p);
    out << "x";
    r = out.good();
#elif defined(PLANT_fstream)
    std::fstream both(p, std::ios::in | std::ios::out);
    r = both.good();
#elif defined(PLANT_filesystem_remove)
    r = std::filesystem::remove(p);
#elif defined(PLANT_filesystem_create_directories)
    r = std::filesystem::create_directories(p);
#elif defined(PLANT_filesystem_rename)
    std::filesystem::rename(p, Url);
#elif defined(PLANT_filesystem_copy_file)
    r = std::filesystem::copy_file(p, Url);
#elif defined(PLANT_qfile_opened)
    QFile f(a);
    r = f.open(QIODevice::WriteOnly);
#elif defined(PLANT_qfile_named_later)
    QFile f;
    f.setFileName(a);
    r = f.open(QIODevice::ReadOnly);
#elif defined(PLANT_qfile_remove)
    r = QFile::remove(a);
#elif defined(PLANT_qfile_rename)
    r = QFile::rename(a, b);
#elif defined(PLANT_qfile_copy)
    r = QFile::copy(a, b);
#elif defined(PLANT_qfile_link)
    r = QFile::link(a, b);
#elif defined(PLANT_qdir_rename)
    r = QDir().rename(a, b);
#elif defined(PLANT_qdir_remove)
    r = QDir().remove(a);
#elif defined(PLANT_qfileinfo_dir_rename)
    r = QFileInfo(a).dir().rename(a, b);
#elif defined(PLANT_qdir_mkpath)
    r = QDir(a).mkpath(b);
#elif defined(PLANT_qdir_mkdir)
    r = QDir(a).mkdir(b);
#elif defined(PLANT_qdir_remove_recursively)
    r = QDir(a).removeRecursively();
#elif defined(PLANT_qsavefile)
    QSaveFile f(a);
    r = f.open(QIODevice::WriteOnly) && f.commit();
#elif defined(PLANT_qtemporaryfile)
    QTemporaryFile f;
    r = f.open();
#elif defined(PLANT_qtemporarydir)
    QTemporaryDir d;
    r = d.isValid();
#elif defined(PLANT_qlockfile)
    QLockFile lock(a);
    r = lock.tryLock();
#elif defined(PLANT_qsettings)
    QSettings settings(a, QSettings::IniFormat);
    settings.setValue(b, 1);
#elif defined(PLANT_qimagewriter)
    QImageWriter writer(a);
    r = writer.write(QImage(1, 1, QImage::Format_RGB32));
#elif defined(PLANT_qimage_save)
    r = QImage(1, 1, QImage::Format_RGB32).save(a);
#elif defined(PLANT_qpixmap_save)
    r = QPixmap().save(a, "PNG");
#elif defined(PLANT_qpdfwriter_to_a_file)
    QPdfWriter writer(a);
    r = writer.resolution();
#elif defined(PLANT_qprinter_to_a_file)
    QPrinter printer;
    printer.setOutputFileName(a);
#elif defined(PLANT_qtextdocumentwriter)
    QTextDocumentWriter writer(a);
    r = writer.format().size();
#elif defined(PLANT_a_program)
    r = QProcess::execute(a, {b});
#elif defined(PLANT_system)
    r = std::system(p);
#elif defined(PLANT_dlsym)
    auto* gone = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_DEFAULT, "unlink"));
    r = gone(p);
#elif defined(PLANT_syscall_by_number)
    r = int(syscall(SYS_unlink, p));
#elif defined(PLANT_system_call_in_assembler)
    long result;
    asm volatile("syscall" : "=a"(result) : "0"(long(SYS_unlink)), "D"(p) : "rcx", "r11", "memory");
    r = int(result);
#else
    // What touches no file, or only through the door: paths, a file's
    // existence, the door's own calls, a member called open.
    struct Valve {
        bool open(int) { return true; }
    } valve;
    r = valve.open(1);
    r += QFileInfo(QDir::cleanPath(a + QLatin1Char('/') + b)).fileName().size();
    r += QFile::exists(a) + int(QFile::encodeName(b).size());
    r += int(std::filesystem::path(p).filename().string().size());
    r += int(ReadWholeFile(a, FileKind::Task).size());
    disk::RemoveFile(b);
#endif
    return r;
}
