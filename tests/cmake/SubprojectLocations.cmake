# Builds one object of the project, alone and as part of another one
# (add_subdirectory), with each given generator, through the compiler cache
# and without it, and reads the failure locations compiled into it: each must
# name the source from src/ as "Core/Levels", whatever folder the compiler
# runs in.
#   cmake -DSOURCE=<checkout> -DWORK=<folder> -DGENERATORS=<generator|...>
#         -DCC=<c compiler> -DCXX=<c++ compiler> -P SubprojectLocations.cmake
foreach(variable SOURCE WORK GENERATORS CC CXX)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()

# A fresh tree each run: a build left from a run before could hide a change
# of the flags.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/outer)
file(WRITE ${WORK}/outer/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(Outer LANGUAGES C CXX)
add_subdirectory(\"${SOURCE}\" nested/gorvath)
")

# The locations of one built object; each must read exactly "Core/Levels".
function(check_locations object what)
  file(STRINGS ${object} names REGEX "Core/Levels")
  if(NOT names)
    message(FATAL_ERROR "${what}: no location names Core/Levels in ${object}")
  endif()
  foreach(name ${names})
    if(NOT name STREQUAL "Core/Levels")
      message(FATAL_ERROR "${what}: a location reads \"${name}\", not \"Core/Levels\"")
    endif()
  endforeach()
endfunction()

string(REPLACE "|" ";" GENERATORS "${GENERATORS}")
foreach(generator ${GENERATORS})
  string(MAKE_C_IDENTIFIER "${generator}" tag)
  # The project alone, and inside the outer one: the compiler runs in other
  # folders, and the cache makes the source's path relative to that folder.
  foreach(layout alone nested)
    set(build ${WORK}/${tag}-${layout})
    if(layout STREQUAL "alone")
      set(top ${SOURCE})
      set(core ${build}/src/Core)
    else()
      set(top ${WORK}/outer)
      set(core ${build}/nested/gorvath/src/Core)
    endif()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -S ${top} -B ${build} -G ${generator}
              -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
              -DGORVATH_TESTS=OFF -DGORVATH_BENCH=OFF -DGORVATH_FUZZ=OFF -DGORVATH_SANITIZE=OFF
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${generator}, ${layout}: does not configure:\n${output}")
    endif()
    # One object of the game data library. Make builds an object from the
    # folder of its library, Ninja by its path from the top.
    set(object ${core}/CMakeFiles/zv_core.dir/Levels.cpp.o)
    if(generator MATCHES "Makefiles")
      file(STRINGS ${build}/CMakeCache.txt make REGEX "^CMAKE_MAKE_PROGRAM:")
      string(REGEX REPLACE "^[^=]*=" "" make "${make}")
      set(command ${make} -C ${core} Levels.cpp.o)
    else()
      file(RELATIVE_PATH target ${build} ${object})
      set(command ${CMAKE_COMMAND} --build ${build} --target ${target})
    endif()
    # Through the cache, compiled afresh (the cache does not tell objects
    # apart by their prefix maps alone, and would hand back one compiled with
    # the maps of a build before), and without it.
    foreach(cache CCACHE_RECACHE=1 CCACHE_DISABLE=1)
      set(what "${generator}, ${layout}, ${cache}")
      file(REMOVE ${object})
      execute_process(COMMAND ${CMAKE_COMMAND} -E env ${cache} ${command}
                      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what}: ${object} does not build:\n${output}")
      endif()
      check_locations(${object} "${what}")
      message(STATUS "${what}: locations read \"Core/Levels\"")
    endforeach()
  endforeach()
endforeach()
