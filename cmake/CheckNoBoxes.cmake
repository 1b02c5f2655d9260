# Fails when the compiler or the brick link reaches a message box: they answer
# with their faults, or hand them to the window side (App().Shell->Tell), which
# shows each once. No source of theirs names the presenter, its boxes or the
# message routine.
#   cmake -DROOT=<source folder> -P CheckNoBoxes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P CheckNoBoxes.cmake")
endif()

set(words Presenter IMessagePresenter ShowMessage MsgBox InputBox model/Messages.h)
set(faults)
file(GLOB_RECURSE files ${ROOT}/src/compiler/*.cpp ${ROOT}/src/compiler/*.h
                        ${ROOT}/src/link/*.cpp ${ROOT}/src/link/*.h)
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  file(STRINGS ${f} lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    # Comments may speak of boxes.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    foreach(word ${words})
      string(FIND "${code}" "${word}" at)
      if(NOT at EQUAL -1)
        list(APPEND faults "${rel}:${n} names ${word}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the compiler or the link reaches a message box:\n  ${text}")
endif()
message(STATUS "no boxes below the windows")
