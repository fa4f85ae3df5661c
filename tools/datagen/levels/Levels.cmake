# The campaign's levels join the generator: their tables and files are part of
# it, and the way tool first turns each sub-level's description ("l1s1.txt"...)
# into its way and contour files. A description the tool refuses stops the
# build with the tool's message naming the file and line.
file(GLOB datagen_level_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(datagen_core PRIVATE ${datagen_level_sources})

set(datagen_level_ways ${CMAKE_CURRENT_BINARY_DIR}/levels/ways)
file(GLOB datagen_level_descriptions CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/l*s*.txt)
set(datagen_level_way_files)
foreach(description ${datagen_level_descriptions})
  get_filename_component(name ${description} NAME_WE)
  set(ways ${datagen_level_ways}/${name}.way)
  set(contour ${datagen_level_ways}/${name}_contour.way)
  add_custom_command(
    OUTPUT ${ways} ${contour}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${datagen_level_ways}
    COMMAND waytool --ways ${ways} --contour ${contour} ${description}
    DEPENDS waytool ${description}
    COMMENT "Way and contour files of ${name}"
    VERBATIM)
  list(APPEND datagen_level_way_files ${ways} ${contour})
endforeach()
add_custom_target(datagen_level_ways DEPENDS ${datagen_level_way_files})
add_dependencies(datagen_core datagen_level_ways)
# From the generator's folder, so that no build path reaches an object.
target_compile_definitions(datagen_core PRIVATE DATAGEN_LEVEL_WAYS="$<PATH:RELATIVE_PATH,${datagen_level_ways},$<TARGET_FILE_DIR:datagen>>")
# A changed way file makes the data set again.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/game/.datagen-stamp APPEND
                   DEPENDS ${datagen_level_way_files})
