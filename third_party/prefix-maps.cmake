# Read by libjpeg-turbo's project (CMAKE_PROJECT_INCLUDE): its C code is
# compiled with the program's path prefix maps, AUTORUN_PREFIX_MAPS, so that
# no folder of the build shows in the library.
foreach(map IN LISTS AUTORUN_PREFIX_MAPS)
  add_compile_options("$<$<COMPILE_LANGUAGE:C>:${map}>")
endforeach()
