# autorun_embed(<target> <symbol> <file>)
#
# Compiles <file> into <target> as
#   extern const unsigned char <symbol>[];
#   extern const std::size_t <symbol>Size;
# The source is written at build time, so editing <file> rebuilds it.
#
# This same file is the build-time step: `cmake -P Embed.cmake` with
# EMBED_INPUT, EMBED_OUTPUT and EMBED_SYMBOL set writes the source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${EMBED_INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")

  if(bytes EQUAL 0)
    # A zero-length array is ill-formed; the size still says 0.
    set(body "    0x00,\n")
  else()
    set(byte "[0-9a-f][0-9a-f]")
    string(REPEAT "${byte}" 16 line)
    string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "(${byte})" "0x\\1," body "${hex}")
    string(REGEX REPLACE "([^\n]+)" "    \\1" body "${body}")
    if(NOT body MATCHES "\n$")
      string(APPEND body "\n")
    endif()
  endif()

  get_filename_component(name "${EMBED_INPUT}" NAME)
  file(WRITE "${EMBED_OUTPUT}"
    "// Made by the build from ${name}; edit that file instead.\n"
    "#include <cstddef>\n\n"
    "extern const unsigned char ${EMBED_SYMBOL}[];\n"
    "extern const std::size_t ${EMBED_SYMBOL}Size;\n\n"
    "const unsigned char ${EMBED_SYMBOL}[] = {\n${body}};\n"
    "const std::size_t ${EMBED_SYMBOL}Size = ${bytes};\n")
  return()
endif()

set(_autorun_embed_script "${CMAKE_CURRENT_LIST_FILE}")

function(autorun_embed target symbol file)
  if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "autorun_embed: '${symbol}' is not a C++ identifier")
  endif()
  get_filename_component(input "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}"
            "-DEMBED_INPUT=${input}" "-DEMBED_OUTPUT=${output}" "-DEMBED_SYMBOL=${symbol}"
            -P "${_autorun_embed_script}"
    DEPENDS "${input}" "${_autorun_embed_script}"
    COMMENT "Embedding ${file} as ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
