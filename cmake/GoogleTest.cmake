# GoogleTest for the tests of both builds, as GTest::gtest, GTest::gtest_main
# (and GTest::gmock): Debian's build natively; Debian's sources, compiled
# with our own compiler, when cross-building.
if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is built for our tests only")
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Under Wine the tests start from a main of our own; it says why.
  set_property(TARGET gtest_main PROPERTY SOURCES ${PROJECT_SOURCE_DIR}/tests/support/WineTestMain.cpp)
else()
  find_package(GTest REQUIRED)
endif()
