# Builds libjpeg-turbo for the cross target from Debian's own source package,
# once per build folder, and points FindJPEG at it: find_package(JPEG) then
# gives JPEG::JPEG as on Linux, where Debian's libjpeg-dev serves.
set(_jpeg_root "${CMAKE_BINARY_DIR}/third_party/libjpeg-turbo")
set(_jpeg_prefix "${_jpeg_root}/install")
set(_jpeg_library "${_jpeg_prefix}/lib/libjpeg.a")

if(NOT EXISTS "${_jpeg_root}/installed.stamp")
  message(STATUS "Building libjpeg-turbo for ${CMAKE_SYSTEM_NAME} from Debian's source package")
  file(REMOVE_RECURSE "${_jpeg_root}")
  file(MAKE_DIRECTORY "${_jpeg_root}")

  execute_process(COMMAND apt-get source libjpeg-turbo
    WORKING_DIRECTORY "${_jpeg_root}"
    RESULT_VARIABLE _result OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
  file(GLOB _jpeg_source LIST_DIRECTORIES true "${_jpeg_root}/libjpeg-turbo-*")
  if(NOT _result EQUAL 0 OR NOT IS_DIRECTORY "${_jpeg_source}")
    message(FATAL_ERROR "apt-get source libjpeg-turbo failed (a deb-src entry and network access are needed):\n${_log}")
  endif()

  # No SIMD: it needs NASM, and one picture decoded at start-up does not need the speed.
  execute_process(COMMAND "${CMAKE_COMMAND}"
      -S "${_jpeg_source}" -B "${_jpeg_root}/build" -G "${CMAKE_GENERATOR}"
      "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
      -DCMAKE_BUILD_TYPE=Release
      "-DCMAKE_INSTALL_PREFIX=${_jpeg_prefix}"
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
      -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    RESULT_VARIABLE _result OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
  if(_result EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${_jpeg_root}/build" --target install --parallel
      RESULT_VARIABLE _result OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
  endif()
  if(NOT _result EQUAL 0 OR NOT EXISTS "${_jpeg_library}")
    message(FATAL_ERROR "Building libjpeg-turbo failed:\n${_log}")
  endif()
  file(TOUCH "${_jpeg_root}/installed.stamp")
endif()

set(JPEG_INCLUDE_DIR "${_jpeg_prefix}/include" CACHE PATH "libjpeg-turbo headers built for the target" FORCE)
set(JPEG_LIBRARY "${_jpeg_library}" CACHE FILEPATH "libjpeg-turbo built for the target" FORCE)
