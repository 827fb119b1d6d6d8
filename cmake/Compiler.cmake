# The language, build type and warnings of the launcher's project and of the
# projects that build it from inside their own (bench/, the Linux side of the
# Wine tests), so that all of it compiles alike.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release)
endif()

add_compile_options(-Wall -Wextra)

# Reproducible: the same source gives the same programs, byte for byte,
# whatever folder it and the build are in and whenever they are built. Paths
# the compiler writes (debugging information, __FILE__) say "." for the
# source tree and "build" for the build folder; a Windows program's header
# carries no link time stamp.
get_filename_component(_autorun_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(AUTORUN_PREFIX_MAPS
  "-ffile-prefix-map=${_autorun_source_dir}=."
  # Last, so that it wins for a build folder inside the source tree.
  "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
add_compile_options(${AUTORUN_PREFIX_MAPS})
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
