# Started from a disc or a stick, a program is not in memory yet: every part
# of its file it touches comes from the medium, and on a CD drive each jump
# to another place costs a tenth of a second. What the launchers' links do
# about it (bench/README.md, "From a cold medium", has the measurements):
#
#   autorun_read_in_one_pass(target)   Linux
#     The writable data (relocated by the dynamic loader before any of the
#     program's code runs) goes right after the headers instead of after the
#     code and constants, so that the loader's first faults read the start of
#     the file in order; then linux/ReadAhead.cpp reads the rest in the same
#     pass, before the program's own code starts. Symbols are not kept.
#   autorun_run_from_swap(target)      Windows
#     The PE header asks Windows to copy the image to the page file when it
#     is started from removable media or the network: one sequential read,
#     and an ejected disc cannot fault the running program later. GNU ld has
#     no option for these flags, so a step after the link sets them.
#
# Nothing here depends on the build folder or the time: the linker script is
# derived from the linker's own default one.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/LinkerScript.cmake)

function(autorun_read_in_one_pass target)
  get_property(script GLOBAL PROPERTY AUTORUN_DATA_FIRST_SCRIPT)
  if(NOT script)
    autorun_default_linker_script(ld_script -pie)
    # The writable block: from its comment to the end of the data segment.
    string(FIND "${ld_script}" "  /* Adjust the address for the data segment." data_start)
    set(data_end_mark "  . = DATA_SEGMENT_END (.);\n")
    string(FIND "${ld_script}" "${data_end_mark}" data_end)
    # Where the code begins, after the headers and the dynamic tables.
    set(code_mark "  . = ALIGN(CONSTANT (MAXPAGESIZE));\n  .init ")
    string(FIND "${ld_script}" "${code_mark}" code_start)
    if(data_start EQUAL -1 OR data_end EQUAL -1 OR code_start EQUAL -1
        OR NOT code_start LESS data_start OR NOT data_start LESS data_end)
      message(FATAL_ERROR "${CMAKE_LINKER} -pie --verbose shows no script with the data after the code")
    endif()
    string(LENGTH "${data_end_mark}" mark_length)
    math(EXPR data_length "${data_end} + ${mark_length} - ${data_start}")
    string(SUBSTRING "${ld_script}" 0 ${code_start} headers)
    math(EXPR code_length "${data_start} - ${code_start}")
    string(SUBSTRING "${ld_script}" ${code_start} ${code_length} code)
    string(SUBSTRING "${ld_script}" ${data_start} ${data_length} data)
    math(EXPR rest_start "${data_start} + ${data_length}")
    string(SUBSTRING "${ld_script}" ${rest_start} -1 rest)
    set(script ${CMAKE_BINARY_DIR}/data-first.ld)
    file(WRITE ${script} "/* ${CMAKE_LINKER}'s own script for -pie, the data moved before the code (cmake/ColdStart.cmake) */\n"
      "${headers}${data}${code}${rest}\n")
    set_property(GLOBAL PROPERTY AUTORUN_DATA_FIRST_SCRIPT ${script})
  endif()
  target_link_options(${target} PRIVATE "LINKER:-T,${script}" LINKER:--strip-all)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  target_link_libraries(${target} PRIVATE read_ahead)
endfunction()

function(autorun_run_from_swap target)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-from-swap.py $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
