# Fails unless the door's check (CheckDiskDoor.cmake) refuses every object
# made of a plant (plant_<name>.cpp.o, one way to reach a file past the door)
# and passes the one made without (plant_clean.cpp.o).
#   cmake -DPLANTS=<file naming one object a line> -DBUILD=<build folder> -DNM=<nm>
#         -DOBJDUMP=<objdump> -P CheckDiskDoorPlants.cmake
cmake_minimum_required(VERSION 3.25)
foreach(arg PLANTS BUILD NM OBJDUMP)
  if(NOT ${arg})
    message(FATAL_ERROR "usage: cmake -DPLANTS=<list file> -DBUILD=<build folder> -DNM=<nm> -DOBJDUMP=<objdump> "
                        "-P CheckDiskDoorPlants.cmake")
  endif()
endforeach()

# One check over all the plants: what it refuses, it names by source.
execute_process(COMMAND ${CMAKE_COMMAND} -DOBJECTS=${PLANTS} -DBUILD=${BUILD} -DNM=${NM} -DOBJDUMP=${OBJDUMP}
                        -P ${CMAKE_CURRENT_LIST_DIR}/CheckDiskDoor.cmake
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT failed OR NOT err MATCHES "past the door")
  message(FATAL_ERROR "The door's check refuses none of the plants:\n${out}${err}")
endif()

file(STRINGS ${PLANTS} objects)
set(faults)
set(refused 0)
set(clean_seen FALSE)
foreach(object IN LISTS objects)
  if(NOT object MATCHES "plant_([a-z_]+)\\.cpp\\.o$")
    message(FATAL_ERROR "${object} is no plant")
  endif()
  set(plant ${CMAKE_MATCH_1})
  string(FIND "${err}" "/plant_${plant}.cpp: " at)
  if(plant STREQUAL "clean")
    set(clean_seen TRUE)
    if(at GREATER -1)
      list(APPEND faults "the source without a plant is refused")
    endif()
  elseif(at EQUAL -1)
    list(APPEND faults "${plant} passes")
  else()
    math(EXPR refused "${refused} + 1")
  endif()
endforeach()
if(NOT clean_seen)
  list(APPEND faults "no object without a plant")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The door's check misses what it claims to catch:\n  ${text}\n${err}")
endif()
message(STATUS "The door's check refuses each of the ${refused} plants and passes the clean source")
