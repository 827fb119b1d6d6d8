# Fetches a Debian source package's files with apt-get source, through the
# machine's own package sources, into the folder of TARBALL, until TARBALL is
# there; the packages are tried in turn (PACKAGES, comma-separated):
#   cmake -DTARBALL=<folder>/<name>.orig.tar.gz -DPACKAGES=<name>=<version>,<name> -P apt-source.cmake
# Its checksum is the caller's to check.
get_filename_component(folder "${TARBALL}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
string(REPLACE "," ";" packages "${PACKAGES}")
foreach(package IN LISTS packages)
  execute_process(COMMAND apt-get source --download-only -q "${package}"
    WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(EXISTS "${TARBALL}")
    return()
  endif()
  string(APPEND tried "apt-get source ${package}: ${log}\n")
endforeach()
get_filename_component(name "${TARBALL}" NAME)
message(FATAL_ERROR "${tried}No ${name} from the package sources: give apt a deb-src entry "
  "(.ci/install adds one), or configure with -DAUTORUN_JPEG_SOURCE=<the release tarball>")
