# Fails unless the layering check (CheckLayering.cmake) refuses each wrong
# include of the plant table and passes each right one.
#   cmake -DROOT=<source folder> -DQT_INCLUDE=<Qt include folder> -DPLANTS=<table>
#         -P CheckLayeringPlants.cmake
# Each line of the table: "refuse" or "pass", the place in the tree of the
# source that holds the include (src/model/Plant.cpp), then the include line.
cmake_minimum_required(VERSION 3.25)
if(NOT PLANTS)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -DQT_INCLUDE=<Qt include folder> -DPLANTS=<table> "
                      "-P CheckLayeringPlants.cmake")
endif()
set(LAYERING_FUNCTIONS ON)
include(${CMAKE_CURRENT_LIST_DIR}/CheckLayering.cmake)

file(STRINGS ${PLANTS} lines REGEX "^(refuse|pass) ")
set(source ${CMAKE_CURRENT_BINARY_DIR}/layering-plant.cpp)
set(wrong)
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^(refuse|pass) ([^ ]+) (.+)$")
    message(FATAL_ERROR "no plant: ${line}")
  endif()
  set(verdict ${CMAKE_MATCH_1})
  set(place ${CMAKE_MATCH_2})
  set(include_line "${CMAKE_MATCH_3}")
  file(WRITE ${source} "${include_line}\n")
  set(faults)
  layering_faults(${source} ${place} faults)
  if(verdict STREQUAL "refuse" AND NOT faults)
    list(APPEND wrong "passes: ${place}: ${include_line}")
  elseif(verdict STREQUAL "pass" AND faults)
    list(APPEND wrong "refused: ${place}: ${include_line} (${faults})")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
file(REMOVE ${source})
if(count EQUAL 0)
  message(FATAL_ERROR "no plants in ${PLANTS}")
endif()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "The layering check is wrong about these plants:\n  ${text}")
endif()
message(STATUS "The layering check is right about each of the ${count} plants")
