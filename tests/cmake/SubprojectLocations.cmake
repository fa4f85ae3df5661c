# Builds the project as part of another one (add_subdirectory) and reads the
# failure location compiled into one object: it must name the source from
# src/ as "Core/Levels", whatever folder the outer build runs in.
#   cmake -DSOURCE=<checkout> -DWORK=<folder> -DGENERATOR=<generator>
#         -DCC=<c compiler> -DCXX=<c++ compiler> -P SubprojectLocations.cmake
foreach(variable SOURCE WORK GENERATOR CC CXX)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()

# A fresh outer project each run: a build left from a run before could hide
# a change of the flags.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/outer)
file(WRITE ${WORK}/outer/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(Outer LANGUAGES C CXX)
add_subdirectory(\"${SOURCE}\" nested/gorvath)
")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${WORK}/outer -B ${WORK}/build -G ${GENERATOR}
          -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
          -DGORVATH_TESTS=OFF -DGORVATH_BENCH=OFF -DGORVATH_FUZZ=OFF -DGORVATH_SANITIZE=OFF
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the outer project does not configure:\n${output}")
endif()

# One object of the game data library. Compiled afresh, never taken from the
# compiler cache: the cache does not tell objects apart by their prefix maps
# alone, and would hand back one compiled with the maps of a build before.
set(object nested/gorvath/src/Core/CMakeFiles/zv_core.dir/Levels.cpp.o)
execute_process(COMMAND ${CMAKE_COMMAND} -E env CCACHE_RECACHE=1
                        ${CMAKE_COMMAND} --build ${WORK}/build --target ${object}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${object} does not build:\n${output}")
endif()

# Without debug information the object names its source only in the
# locations; each must read exactly "Core/Levels".
file(STRINGS ${WORK}/build/${object} names REGEX "Core/Levels")
if(NOT names)
  message(FATAL_ERROR "no location names Core/Levels in ${object}")
endif()
foreach(name ${names})
  if(NOT name STREQUAL "Core/Levels")
    message(FATAL_ERROR "a location reads \"${name}\", not \"Core/Levels\"")
  endif()
endforeach()
message(STATUS "locations read \"Core/Levels\"")
