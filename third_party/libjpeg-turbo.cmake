# libjpeg-turbo, built from one pinned upstream release for every target and
# linked statically: the Linux program then needs no libjpeg.so of a
# particular distribution (Debian's .so.62, Ubuntu's .so.8), and the Windows
# program no DLL. The tarball is checked against its SHA-256 before use, so
# a release can be rebuilt from exactly the same source.
#
# Gives the imported target JPEG::JPEG, built with the program (an external
# project in the build folder), and AUTORUN_JPEG_ARCHIVE, the tarball it is
# built from, for builds of this tree made from inside this one.
include_guard(GLOBAL)
include(ExternalProject)

set(AUTORUN_JPEG_VERSION 2.1.5)
set(AUTORUN_JPEG_SHA256 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c)
set(AUTORUN_JPEG_SOURCE "" CACHE STRING
  "libjpeg-turbo ${AUTORUN_JPEG_VERSION}'s release tarball, a full path or a URL (its SHA-256 is checked); \
empty: fetched with apt-get source through the machine's package sources")

set(_jpeg_root "${CMAKE_BINARY_DIR}/libjpeg-turbo")
set(_jpeg_source "${_jpeg_root}/source")
set(_jpeg_build "${_jpeg_root}/build")
set(_jpeg_library "${_jpeg_build}/${CMAKE_STATIC_LIBRARY_PREFIX}jpeg${CMAKE_STATIC_LIBRARY_SUFFIX}")

if(AUTORUN_JPEG_SOURCE)
  set(AUTORUN_JPEG_ARCHIVE "${AUTORUN_JPEG_SOURCE}")
  set(_jpeg_fetch "")
else()
  # Debian's source package, fetched when the build first needs it: its
  # "orig" tarball is upstream's release, unchanged, and apt verifies it
  # against the signed archive index. The pinned Debian revision is asked for
  # first; a later revision of the same release carries the same tarball,
  # which the checksum confirms.
  set(AUTORUN_JPEG_ARCHIVE "${_jpeg_root}/download/libjpeg-turbo_${AUTORUN_JPEG_VERSION}.orig.tar.gz")
  add_custom_command(OUTPUT "${AUTORUN_JPEG_ARCHIVE}"
    COMMAND "${CMAKE_COMMAND}" "-DTARBALL=${AUTORUN_JPEG_ARCHIVE}"
            "-DPACKAGES=libjpeg-turbo=1:${AUTORUN_JPEG_VERSION}-2,libjpeg-turbo"
            -P "${CMAKE_CURRENT_LIST_DIR}/apt-source.cmake"
    COMMENT "Fetching libjpeg-turbo ${AUTORUN_JPEG_VERSION}'s source (apt-get source)"
    VERBATIM)
  add_custom_target(libjpeg_turbo_source DEPENDS "${AUTORUN_JPEG_ARCHIVE}")
  set(_jpeg_fetch libjpeg_turbo_source)
endif()

# The x86-64 SIMD decoder needs NASM and halves the picture's decoding time
# at start-up. The 32-bit Windows build goes without: its start-up is
# dominated by other things, and one more cross tool is not worth it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(_simd ON)
  # NASM names an object's file symbol after its source exactly as given.
  set(_nasm "-DCMAKE_ASM_NASM_COMPILER=${CMAKE_CURRENT_LIST_DIR}/nasm-relative")
  # Each function and table in a section of its own, so that the program's
  # link keeps only what decoding our picture uses: fewer bytes to read from
  # a cold disc (bench/README.md). On 32-bit Windows it made the program
  # larger, so that build goes without.
  set(_sections "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections")
else()
  set(_simd OFF)
  set(_nasm "")
  set(_sections "")
endif()
# The program's path prefix maps, a list given with LIST_SEPARATOR below.
string(REPLACE ";" "|" _jpeg_prefix_maps "${AUTORUN_PREFIX_MAPS}")
set(_toolchain "")
if(CMAKE_TOOLCHAIN_FILE)
  set(_toolchain "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
endif()
# Only the library: the program needs no install and none of the tools.
# $(MAKE) joins the build's own job server, with however many jobs it has.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(_jpeg_build_command "$(MAKE)" jpeg-static)
else()
  set(_jpeg_build_command "${CMAKE_COMMAND}" --build <BINARY_DIR> --target jpeg-static)
endif()

ExternalProject_Add(libjpeg_turbo
  URL "${AUTORUN_JPEG_ARCHIVE}"
  URL_HASH SHA256=${AUTORUN_JPEG_SHA256}
  DOWNLOAD_NAME "libjpeg-turbo-${AUTORUN_JPEG_VERSION}.tar.gz"
  DOWNLOAD_DIR "${_jpeg_root}/download"
  DOWNLOAD_NO_PROGRESS ON
  DEPENDS ${_jpeg_fetch}
  PREFIX "${_jpeg_root}"
  SOURCE_DIR "${_jpeg_source}"
  BINARY_DIR "${_jpeg_build}"
  # Position-independent, so that it links into the Linux program, which is
  # a PIE.
  CMAKE_ARGS
    ${_toolchain}
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    # Never installed, but its project wants a full path (its Windows default is c:/...).
    "-DCMAKE_INSTALL_PREFIX=${_jpeg_root}/not-installed"
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=${_simd} -DREQUIRE_SIMD=${_simd}
    # The picture is a baseline JPEG: no arithmetic coding.
    -DWITH_ARITH_DEC=OFF -DWITH_ARITH_ENC=OFF
    ${_nasm}
    ${_sections}
    # The same path prefix maps as the program's own code (cmake/Compiler.cmake).
    "-DCMAKE_PROJECT_INCLUDE=${CMAKE_CURRENT_LIST_DIR}/prefix-maps.cmake"
    "-DAUTORUN_PREFIX_MAPS=${_jpeg_prefix_maps}"
  LIST_SEPARATOR |
  BUILD_COMMAND ${_jpeg_build_command}
  BUILD_BYPRODUCTS "${_jpeg_library}"
  INSTALL_COMMAND ""
  LOG_CONFIGURE ON
  LOG_OUTPUT_ON_FAILURE ON)

# jconfig.h is generated into the build folder, the other headers are the
# source's; both must exist before the build makes them.
file(MAKE_DIRECTORY "${_jpeg_source}" "${_jpeg_build}")
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION "${_jpeg_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${_jpeg_build};${_jpeg_source}")
add_dependencies(JPEG::JPEG libjpeg_turbo)
