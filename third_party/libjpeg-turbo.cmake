# libjpeg-turbo, built from one pinned upstream release for every target and
# linked statically: the Linux program then needs no libjpeg.so of a
# particular distribution (Debian's .so.62, Ubuntu's .so.8), and the Windows
# program no DLL. The tarball is checked against its SHA-256 before use, so
# a release can be rebuilt from exactly the same source.
#
# Gives the imported target JPEG::JPEG, once per build folder.
set(AUTORUN_JPEG_VERSION 2.1.5)
set(AUTORUN_JPEG_SHA256 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c)
# Fetched as Debian's source package through the machine's own package
# sources (apt verifies it against the signed archive index): its "orig"
# tarball is upstream's release, unchanged, and only that tarball is built.
# The pinned Debian revision is asked for first; a later revision of the same
# release carries the same tarball, which the checksum confirms.
set(AUTORUN_JPEG_DEBIAN_VERSIONS "libjpeg-turbo=1:${AUTORUN_JPEG_VERSION}-2" "libjpeg-turbo")
# A folder that already holds the tarball (an offline build, or the other
# presets' download) saves fetching it again; its checksum is verified all the same.
set(AUTORUN_DOWNLOAD_DIR "${CMAKE_CURRENT_LIST_DIR}/../build/downloads" CACHE PATH
  "Where pinned third-party sources are downloaded to and looked for")

set(_jpeg_root "${CMAKE_BINARY_DIR}/third_party/libjpeg-turbo")
set(_jpeg_source "${_jpeg_root}/libjpeg-turbo-${AUTORUN_JPEG_VERSION}")
set(_jpeg_build "${_jpeg_root}/build")
set(_jpeg_library "${_jpeg_build}/libjpeg.a")
set(_jpeg_stamp "${_jpeg_root}/installed-${AUTORUN_JPEG_VERSION}-${AUTORUN_JPEG_SHA256}.stamp")
set(_jpeg_tarball "${AUTORUN_DOWNLOAD_DIR}/libjpeg-turbo_${AUTORUN_JPEG_VERSION}.orig.tar.gz")

function(_autorun_jpeg_tarball_ok result)
  set(${result} FALSE PARENT_SCOPE)
  if(EXISTS "${_jpeg_tarball}")
    file(SHA256 "${_jpeg_tarball}" _actual)
    if(_actual STREQUAL AUTORUN_JPEG_SHA256)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

if(NOT EXISTS "${_jpeg_stamp}")
  _autorun_jpeg_tarball_ok(_have_tarball)
  if(NOT _have_tarball)
    file(MAKE_DIRECTORY "${AUTORUN_DOWNLOAD_DIR}")
    foreach(_package IN LISTS AUTORUN_JPEG_DEBIAN_VERSIONS)
      message(STATUS "Fetching the source of ${_package} (apt-get source)")
      execute_process(COMMAND apt-get source --download-only -q "${_package}"
        WORKING_DIRECTORY "${AUTORUN_DOWNLOAD_DIR}"
        RESULT_VARIABLE _result OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
      _autorun_jpeg_tarball_ok(_have_tarball)
      if(_have_tarball)
        break()
      endif()
      message(STATUS "  no tarball with the pinned checksum: ${_log}")
    endforeach()
    if(NOT _have_tarball)
      message(FATAL_ERROR "No libjpeg-turbo ${AUTORUN_JPEG_VERSION} source with SHA-256 "
        "${AUTORUN_JPEG_SHA256}: put libjpeg-turbo_${AUTORUN_JPEG_VERSION}.orig.tar.gz into "
        "${AUTORUN_DOWNLOAD_DIR}, or give apt a deb-src entry (.ci/install adds one)")
    endif()
  endif()

  message(STATUS "Building libjpeg-turbo ${AUTORUN_JPEG_VERSION} for ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
  file(REMOVE_RECURSE "${_jpeg_root}")
  file(ARCHIVE_EXTRACT INPUT "${_jpeg_tarball}" DESTINATION "${_jpeg_root}")

  # The x86-64 SIMD decoder needs NASM and halves the picture's decoding
  # time at start-up. The 32-bit Windows build goes without: its start-up is
  # dominated by other things, and one more cross tool is not worth it.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    set(_simd ON)
  else()
    set(_simd OFF)
  endif()
  set(_toolchain "")
  if(CMAKE_TOOLCHAIN_FILE)
    set(_toolchain "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
  endif()
  # Position-independent, so that it links into the Linux program, which is a PIE.
  execute_process(COMMAND "${CMAKE_COMMAND}"
      -S "${_jpeg_source}" -B "${_jpeg_build}" -G "${CMAKE_GENERATOR}"
      ${_toolchain}
      "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}"
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON
      # Never installed, but its project wants a full path (its Windows default is c:/...).
      "-DCMAKE_INSTALL_PREFIX=${_jpeg_root}/not-installed"
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
      -DWITH_TURBOJPEG=OFF -DWITH_SIMD=${_simd} -DREQUIRE_SIMD=${_simd}
    RESULT_VARIABLE _result OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
  if(_result EQUAL 0)
    # Only the library: the program needs no install and none of the tools.
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${_jpeg_build}" --target jpeg-static --parallel 8
      RESULT_VARIABLE _result OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
  endif()
  if(NOT _result EQUAL 0 OR NOT EXISTS "${_jpeg_library}")
    message(FATAL_ERROR "Building libjpeg-turbo failed:\n${_log}")
  endif()
  file(TOUCH "${_jpeg_stamp}")
endif()

if(NOT TARGET JPEG::JPEG)
  add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
  set_target_properties(JPEG::JPEG PROPERTIES
    IMPORTED_LOCATION "${_jpeg_library}"
    # jconfig.h is generated into the build folder, the other headers are the source's.
    INTERFACE_INCLUDE_DIRECTORIES "${_jpeg_build};${_jpeg_source}")
endif()
