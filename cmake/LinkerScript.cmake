# The linker's own default script, as `ld [options] --verbose` prints it
# between its two lines of "=" signs, into `variable`; the configuration
# fails if it prints none. The builds that change where the linker puts
# something start from it, so that nothing else of the default changes.
include_guard(GLOBAL)

function(autorun_default_linker_script variable)
  execute_process(COMMAND ${CMAKE_LINKER} ${ARGN} --verbose OUTPUT_VARIABLE ld_output RESULT_VARIABLE ld_result)
  if(NOT ld_result EQUAL 0 OR NOT ld_output MATCHES "\n=+\n(.*)\n=+\n")
    message(FATAL_ERROR "${CMAKE_LINKER} ${ARGN} --verbose shows no linker script")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
