# Project-wide build settings and the helpers every folder uses.

# The compiler cache hits across checkouts: paths under the checkout are
# hashed relative to it, and no absolute path reaches an object (below).
find_program(GORVATH_CCACHE ccache)
if(GORVATH_CCACHE)
  set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${GORVATH_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Linking is most of what a build the cache serves still does: the fastest
# linker present links (lld takes a third of the default's time, gold half).
include(CheckLinkerFlag)
foreach(linker lld gold)
  check_linker_flag(CXX -fuse-ld=${linker} GORVATH_LINKER_${linker})
  if(GORVATH_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-Wall -Wextra)
# Failure locations name sources as "vorsk/File.cpp". The compiler sees the
# absolute path, or, through the cache, the path relative to the folder it
# runs in: the top build folder under Ninja (which is not this project's own
# when it is built as part of another), the build folder of the target's own
# CMakeLists under Make. All three are mapped.
file(RELATIVE_PATH relative_src ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/src)
add_compile_options(
  -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/src/=
  -fmacro-prefix-map=${relative_src}/=
  "-fmacro-prefix-map=$<PATH:RELATIVE_PATH,${PROJECT_SOURCE_DIR}/src,$<TARGET_PROPERTY:BINARY_DIR>>/=")
# Debug information names the checkout ".", so objects do not depend on where
# it lies (debuggers resolve sources from the checkout's root).
add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)

if(GORVATH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# One build serves the unit tests and the fuzz targets: the libraries carry the
# fuzzer's coverage hooks, only the fuzz executables link its driver.
if(GORVATH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "GORVATH_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  # Unoptimised fuzzing runs ten times fewer inputs.
  add_compile_options($<$<CONFIG:Debug>:-O1>)
endif()

if(GORVATH_SCALAR_SPANS)
  add_compile_definitions(GORVATH_SCALAR_SPANS)
endif()

set(GORVATH_SRC ${PROJECT_SOURCE_DIR}/src)

# gorvath_library(name DIRS dir... [DEPS lib...] [SOURCES file...] [EXCLUDE regex...])
# One static library per subsystem, its sources taken from the given folders
# (relative to src/), headers included from the src/ root. A folder that does
# not exist, or a library without sources, stops the configure step.
function(gorvath_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;SOURCES;EXCLUDE" ${ARGN})
  set(sources ${ARG_SOURCES})
  foreach(dir ${ARG_DIRS})
    if(NOT IS_DIRECTORY ${GORVATH_SRC}/${dir})
      message(FATAL_ERROR "${name}: no folder src/${dir}")
    endif()
    file(GLOB found CONFIGURE_DEPENDS ${GORVATH_SRC}/${dir}/*.cpp ${GORVATH_SRC}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${GORVATH_SRC})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(GORVATH_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  set_property(GLOBAL APPEND PROPERTY GORVATH_LIBRARIES ${name})
endfunction()

# gorvath_check_layers("lib lib..." ...)
# The layers of the libraries, lowest first. Stops the configure step when a
# library links one of its own layer or above, or has no layer.
function(gorvath_check_layers)
  set(rank 0)
  foreach(layer ${ARGN})
    separate_arguments(members UNIX_COMMAND "${layer}")
    foreach(lib ${members})
      set(rank_${lib} ${rank})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  get_property(libraries GLOBAL PROPERTY GORVATH_LIBRARIES)
  foreach(lib ${libraries})
    if(NOT DEFINED rank_${lib})
      message(FATAL_ERROR "${lib} has no layer: place it in gorvath_check_layers")
    endif()
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep ${deps})
      if(DEFINED rank_${dep} AND NOT rank_${dep} LESS rank_${lib})
        message(FATAL_ERROR "${lib} links ${dep}, which is not below it")
      endif()
    endforeach()
  endforeach()
endfunction()

# gorvath_tests(name GLOBS pattern... [EXCLUDE regex...] LIBS lib...)
# One test executable per subsystem folder, its sources matched by glob
# patterns relative to tests/ (less those an EXCLUDE regex matches); every
# test runs with the headless platform.
function(gorvath_tests name)
  cmake_parse_arguments(ARG "" "" "GLOBS;EXCLUDE;LIBS" ${ARGN})
  set(sources)
  foreach(pattern ${ARG_GLOBS})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${pattern})
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${name}: no test sources")
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${GORVATH_SRC} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gorvath_test_main)
  # typeid(*pointer) on a smart pointer is meant to look at the object.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Wno-potentially-evaluated-expression>)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT GORVATH_PLATFORM=headless
               TIMEOUT 300)
endfunction()

# gorvath_link_named(target prefix)
# Links <prefix>_<library>[_<what>] with the library its name gives (the
# longest library name that fits); a name that gives none stops the configure
# step.
function(gorvath_link_named target prefix)
  get_property(libraries GLOBAL PROPERTY GORVATH_LIBRARIES)
  set(chosen "")
  foreach(lib ${libraries})
    string(LENGTH "${lib}" length)
    string(LENGTH "${chosen}" chosen_length)
    if(target MATCHES "^${prefix}_${lib}(_|$)" AND length GREATER chosen_length)
      set(chosen ${lib})
    endif()
  endforeach()
  if(NOT chosen)
    message(FATAL_ERROR "${target}: its name starts with no library (${prefix}_<library>_<what>)")
  endif()
  target_link_libraries(${target} PRIVATE ${chosen})
endfunction()
