# Fails when code outside the door (src/model/Disk*.cpp) opens, writes,
# replaces, creates, locks or removes a file or folder itself, so that every
# file the program touches gets the door's one policy (model/Disk.h).
#
# It reads what the compiler made, not the sources: every way to reach a file
# by its path ends in a call the object file can't resolve itself (the C
# library's open or unlink, std::filesystem's operations, QFile's or QDir's
# members...), whatever the source looked like (a call without "::", through
# a temporary, a macro, a template or an inline function made in the object)
# or only in a system call written in assembler, which the object's
# instructions show.
#   cmake -DOBJECTS=<file naming one object file a line> -DBUILD=<build folder>
#         -DNM=<nm> -DOBJDUMP=<objdump> -P CheckDiskDoor.cmake
cmake_minimum_required(VERSION 3.25)
foreach(arg OBJECTS BUILD NM OBJDUMP)
  if(NOT ${arg})
    message(FATAL_ERROR "usage: cmake -DOBJECTS=<list file> -DBUILD=<build folder> -DNM=<nm> -DOBJDUMP=<objdump> "
                        "-P CheckDiskDoor.cmake")
  endif()
endforeach()

# The calls that reach a file by its path, as nm -C names them once undefined
# in an object. The C library's names with their large-file (64) and
# checked (__..._2) forms.
set(c_calls open openat creat fopen freopen truncate mkstemp mkstemps mkostemp mkostemps tmpfile
            lockf unlink unlinkat rename renameat renameat2 remove mkdir mkdirat rmdir link linkat
            symlink symlinkat mkfifo mkfifoat mknod mknodat mkdtemp tmpnam tempnam chmod fchmodat
            chown lchown fchownat utime utimes utimensat lutimes futimesat flock
            setxattr lsetxattr removexattr lremovexattr name_to_handle_at open_by_handle_at
            # a call by its number, a library or a symbol by its name
            syscall dlopen dlmopen dlsym dlvsym
            # another program, which may do what it likes with files
            system popen execl execle execlp execv execve execvp execvpe fexecve
            posix_spawn posix_spawnp)
list(JOIN c_calls "|" c_names)
set(refused
    "^(__)?(${c_names})(64)?(_2|_chk)?$"
    # C++'s file streams (std::fopen, std::remove and std::rename are the C names)
    "^std::(basic_(i|o)?fstream|basic_filebuf|__basic_file)<"
    # every operation of std::filesystem; only its path, which touches no disk, is free
    "^std::(experimental::)?filesystem::"
    # Qt's files: each member of the classes that only open, make or lock files...
    "^(QFile|QSaveFile|QTemporaryFile|QTemporaryDir|QLockFile|QSettings|QImageWriter|QProcess|QLibrary|QPluginLoader)::"
    # ... and the members of others that reach a file by its name
    "^QFileDevice::(open|resize|setPermissions|setFileTime)\\("
    "^QDir::(mkdir|mkpath|rmdir|rmpath|remove|rename|removeRecursively|setCurrent)\\("
    "^(QImage|QPixmap|QPicture)::save\\(QString const&"
    "^QPdfWriter::QPdfWriter\\(QString const&"
    "^QPrinter::setOutputFileName\\("
    "^QTextDocumentWriter::(QTextDocumentWriter\\(QString const&|setFileName\\()"
    # an object of those classes made, or a class made from them
    "^(vtable|VTT|construction vtable) for ((QFile|QSaveFile|QTemporaryFile|QLockFile|QSettings|QImageWriter|QProcess)$|std::basic_(i|o)?fstream<|std::basic_filebuf<)")
# What touches no disk although its class does: a name's encoding, a file's
# existence, Qt's type information.
set(free
    "^QFile::(encodeName|decodeName|exists\\(QString const&\\)|staticMetaObject)"
    "^std::(experimental::)?filesystem::(__cxx11::)?(path|filesystem_error)::"
    "^std::(experimental::)?filesystem::(__cxx11::)?(path|filesystem_error)\\("
    "^std::(experimental::)?filesystem::(__cxx11::)?(hash_value|operator[/<>=!]+)\\(.*path")

# The few places that may, each for its reason: "<source>|<what it may call>".
set(allowed
    "src/model/Disk[A-Za-z]*\\.cpp|.*"   # the door itself, the settings file's part too
    # QSettings, handed the door's private copy of the settings text (disk::PrivateCopy)
    "src/link/IniSettingsStore\\.cpp|^QSettings::"
    # the tower's serial device, opened without waiting
    "src/link/tower/TowerTransport\\.cpp|^open$"
    # SDL, loaded when a joystick is first asked for
    "src/link/SdlJoystick\\.cpp|^dl(open|sym)$"
    # the system's own information program, started from the About box
    "src/shell/About\\.cpp|^QProcess::startDetached\\("
    # /proc/self/stat, read by the start-up probe (app/StartupProbe.h)
    "app/main\\.cpp|^((vtable|VTT) for )?std::(basic_filebuf<char|__basic_file<char>|basic_ifstream<char)")

# The source an object was made of: <build>/<folder>/CMakeFiles/<target>.dir/<source>.o
# is <folder>/<source> (the folder below the source tree, or a generated file).
function(source_of object out)
  file(RELATIVE_PATH rel ${BUILD} ${object})
  string(REGEX REPLACE "^(.*)CMakeFiles/[^/]+\\.dir/(.*)\\.o$" "\\1\\2" source "${rel}")
  cmake_path(NORMAL_PATH source)
  set(${out} "${source}" PARENT_SCOPE)
endfunction()

function(allowed_for source symbol out)
  set(ok FALSE)
  foreach(entry IN LISTS allowed)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} where)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${entry}" ${bar} -1 what)
    if(source MATCHES "^${where}$" AND symbol MATCHES "${what}")
      set(ok TRUE)
    endif()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

file(STRINGS ${OBJECTS} objects)
if(NOT objects)
  message(FATAL_ERROR "no object files named in ${OBJECTS}")
endif()
foreach(object IN LISTS objects)
  if(NOT EXISTS ${object})
    message(FATAL_ERROR "${object} is not built: build everything before this check")
  endif()
endforeach()
set(found "")

# What each object calls and does not hold itself, one "<object>: U <name>" a line.
execute_process(COMMAND ${NM} -A -C -u ${objects} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read the objects")
endif()
# Square brackets ([abi:cxx11], operator[]) would hold a CMake list together.
string(REGEX REPLACE "[][;]" "_" undefined "${undefined}")
string(REPLACE "\n" ";" lines "${undefined}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^:]+\\.o): +U (.+)$")
    continue()
  endif()
  set(object "${CMAKE_MATCH_1}")
  set(symbol "${CMAKE_MATCH_2}")
  set(is_refused FALSE)
  foreach(pattern IN LISTS refused)
    if(symbol MATCHES "${pattern}")
      set(is_refused TRUE)
      break()
    endif()
  endforeach()
  if(NOT is_refused)
    continue()
  endif()
  set(is_free FALSE)
  foreach(pattern IN LISTS free)
    if(symbol MATCHES "${pattern}")
      set(is_free TRUE)
    endif()
  endforeach()
  source_of(${object} source)
  allowed_for("${source}" "${symbol}" ok)
  if(NOT is_free AND NOT ok)
    string(APPEND found "\n  ${source}: ${symbol}")
  endif()
endforeach()

# A system call made by the objects' own instructions names no function:
# each object's name ("<object>:     file format ...") and its system calls.
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${objects}
                COMMAND grep -E "file format|[[:space:]](syscall|sysenter|int +\\$0x80)([[:space:]]|$)"
                OUTPUT_VARIABLE code RESULT_VARIABLE failed)
if(NOT code MATCHES "file format")
  message(FATAL_ERROR "${OBJDUMP} could not read the objects")
endif()
string(REGEX REPLACE "[][;]" "_" code "${code}")
string(REPLACE "\n" ";" lines "${code}")
set(object)
foreach(line IN LISTS lines)
  if(line MATCHES "^(.+\\.o): +file format")
    set(object "${CMAKE_MATCH_1}")
  elseif(object AND line MATCHES "[ \t](syscall|sysenter|int)")
    source_of(${object} source)
    allowed_for("${source}" "a system call" ok)
    if(NOT ok)
      string(APPEND found "\n  ${source}: a system call in its own instructions")
    endif()
    set(object)
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "These reach the disk past the door (model/Disk.h):${found}")
endif()
message(STATUS "Every file is reached through the door")
