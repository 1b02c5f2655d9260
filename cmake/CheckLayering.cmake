# Fails when a source includes from a library it may not use, or when a library
# without windows includes a header of Qt's widget or print modules.
#   cmake -DROOT=<source folder> -DQT_INCLUDE=<Qt's include folder> -P CheckLayering.cmake
# With -DLAYERING_FUNCTIONS=ON it only defines layering_faults() (below) for
# another script.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT OR NOT QT_INCLUDE)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -DQT_INCLUDE=<Qt include folder> -P CheckLayering.cmake")
endif()

# Each library folder (below src, and the program in app) with what its sources may
# include from: a folder ("shell" takes "shell/...") or a single header. A source
# belongs to the deepest library folder that holds it, so desktop/core/X.cpp is
# checked as desktop/core, not as desktop.
set(layers model link compiler shell
           desktop/core desktop views/core views setup/core setup datalog/core datalog app)
set(uses_model        model)
set(uses_link         model link)
set(uses_compiler     model link compiler)
set(uses_shell        model link compiler shell)
set(uses_desktop/core model link compiler desktop/core)
set(uses_desktop      model link compiler shell desktop)
set(uses_views/core   model link compiler views/core)
set(uses_views        model link compiler shell views)
set(uses_setup/core   model link compiler setup/core)
set(uses_setup        model link compiler shell setup)
set(uses_datalog/core model link compiler datalog/core)
set(uses_datalog      model link compiler shell datalog)
set(uses_app          model link compiler shell desktop views setup datalog app)

# The libraries without windows: no header of Qt Widgets or Qt Print Support, and
# the lowest three not of Qt Gui either.
set(windowless model link compiler desktop/core views/core setup/core datalog/core)
set(guiless    model link compiler)

function(module_headers out)
  set(names)
  foreach(module ${ARGN})
    if(NOT IS_DIRECTORY ${QT_INCLUDE}/${module})
      message(FATAL_ERROR "no Qt headers in ${QT_INCLUDE}/${module}")
    endif()
    file(GLOB headers RELATIVE ${QT_INCLUDE}/${module} ${QT_INCLUDE}/${module}/*)
    list(APPEND names ${module} ${headers})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
module_headers(widget_headers QtWidgets QtPrintSupport)
module_headers(gui_headers QtGui)

# The project's own folders below src: a header named from one of them
# ("shell/X.h" or <shell/X.h>) is the project's even before it exists.
set(project_folders)
file(GLOB entries RELATIVE ${ROOT}/src LIST_DIRECTORIES true ${ROOT}/src/*)
foreach(entry ${entries})
  if(IS_DIRECTORY ${ROOT}/src/${entry})
    list(APPEND project_folders ${entry})
  endif()
endforeach()

# The library folder of a path below the source folder ("src/desktop/core/X.h"
# is desktop/core, "app/main.cpp" app); empty when it is in none.
function(layer_of path out)
  string(REGEX REPLACE "^src/" "" rel "${path}")
  set(layer)
  foreach(candidate ${layers})
    string(LENGTH "${candidate}" n)
    string(LENGTH "${layer}" m)
    if(rel MATCHES "^${candidate}/" AND n GREATER m)
      set(layer ${candidate})
    endif()
  endforeach()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# The file an include names, as the compiler finds it: "X" beside the file
# that includes it first, then (as <X> too) below src, the one include folder
# of the project's libraries. The path comes back relative to the source
# folder ("src/shell/X.h", "app/X.h", "tests/...") once the name is cleaned
# of ".", ".." and doubled slashes; empty for a header from elsewhere (Qt,
# the system). A header named by a path that leads into the source folder
# counts even when it does not exist (yet).
function(resolve_include from header quoted out)
  cmake_path(GET from PARENT_PATH folder)
  set(beside ${ROOT}/${folder}/${header})
  set(below ${ROOT}/src/${header})
  cmake_path(NORMAL_PATH beside)
  cmake_path(NORMAL_PATH below)
  set(found)
  if(quoted AND EXISTS ${beside})
    set(found ${beside})
  elseif(EXISTS ${below})
    set(found ${below})
  elseif(quoted AND header MATCHES "(^|/)\\.\\.(/|$)")
    set(found ${beside})
  else()
    string(REGEX REPLACE "/.*$" "" first "${header}")
    if(header MATCHES "/" AND first IN_LIST project_folders)
      set(found ${below})
    endif()
  endif()
  set(rel)
  if(found)
    cmake_path(IS_PREFIX ROOT ${found} NORMALIZE inside)
    if(inside)
      file(RELATIVE_PATH rel ${ROOT} ${found})
    else()
      set(rel "${found}")
    endif()
  endif()
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# Appends to faults_var what is wrong with the includes of the file at
# `path` (its lines read from `file`, which may stand elsewhere), `path`
# relative to the source folder.
function(layering_faults file path faults_var)
  set(faults ${${faults_var}})
  string(REGEX REPLACE "^src/" "" shown "${path}")
  layer_of("${path}" layer)
  if(NOT layer)
    list(APPEND faults "${shown} is in no library of the layering table")
    set(${faults_var} ${faults} PARENT_SCOPE)
    return()
  endif()

  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*(include|include_next|import)([^a-zA-Z_0-9]|$)")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*[a-z_]+[ \t]*([<\"])([^>\"]*)[>\"]")
      list(APPEND faults "${shown} (${layer}) includes what only the preprocessor can name: ${line}")
      continue()
    endif()
    set(quoted FALSE)
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(quoted TRUE)
    endif()
    set(header "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*[a-z_]+[ \t]*([<\"][^>\"]*[>\"]).*$" "\\1" written "${line}")
    set(clean "${header}")
    cmake_path(NORMAL_PATH clean)
    string(REGEX REPLACE "/.*$" "" first "${clean}")

    resolve_include("${path}" "${header}" ${quoted} own)
    if(own MATCHES "^(src|app)/")
      string(REGEX REPLACE "^src/" "" own "${own}")
      set(allowed FALSE)
      foreach(use ${uses_${layer}})
        if(own STREQUAL use OR own MATCHES "^${use}/")
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        list(APPEND faults "${shown} (${layer}) may not include ${written} (${own})")
      endif()
    elseif(own)
      list(APPEND faults "${shown} (${layer}) includes ${written} from outside the program's sources (${own})")
    endif()
    if(layer IN_LIST windowless AND (clean IN_LIST widget_headers OR first IN_LIST widget_headers))
      list(APPEND faults "${shown} (${layer}) includes the window header ${header}")
    endif()
    if(layer IN_LIST guiless AND (clean IN_LIST gui_headers OR first IN_LIST gui_headers))
      list(APPEND faults "${shown} (${layer}) includes the Qt Gui header ${header}")
    endif()
  endforeach()
  set(${faults_var} ${faults} PARENT_SCOPE)
endfunction()

if(LAYERING_FUNCTIONS)
  return()
endif()

set(faults)
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/app/*.cpp ${ROOT}/app/*.h)
foreach(f ${files})
  layering_faults(${ROOT}/${f} ${f} faults)
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "layering ok")
