# Image libraries and GoogleTest as imported targets zel::png, zel::jpeg, zel::zlib, zel::deflate,
# zel::gtest_main.
if(WIN32)
  # libpng and libjpeg-turbo built from Debian's sources by tools/build-win-deps;
  # zlib from Debian's libz-mingw-w64-dev.
  # The 64-bit build (tools/test where 32-bit programs cannot start) has its own builds.
  if(ZEL_MINGW_TRIPLE MATCHES "^x86_64")
    set(zel_windeps /var/cache/zelkovar/win64-deps)
  else()
    set(zel_windeps /var/cache/zelkovar/win32-deps)
  endif()
  set(ZEL_WINDEPS_DIR "${zel_windeps}/current" CACHE PATH "Windows builds of libpng and libjpeg-turbo")
  if(NOT EXISTS ${ZEL_WINDEPS_DIR}/lib/libpng.a OR NOT EXISTS ${ZEL_WINDEPS_DIR}/lib/libjpeg.a)
    message(FATAL_ERROR "No Windows image libraries in ${ZEL_WINDEPS_DIR}: run tools/setup")
  endif()
  add_library(zel::zlib STATIC IMPORTED)
  set_target_properties(zel::zlib PROPERTIES IMPORTED_LOCATION /usr/${ZEL_MINGW_TRIPLE}/lib/libz.a)
  add_library(zel::png STATIC IMPORTED)
  set_target_properties(zel::png PROPERTIES IMPORTED_LOCATION ${ZEL_WINDEPS_DIR}/lib/libpng.a
    INTERFACE_INCLUDE_DIRECTORIES ${ZEL_WINDEPS_DIR}/include INTERFACE_LINK_LIBRARIES zel::zlib)
  add_library(zel::jpeg STATIC IMPORTED)
  set_target_properties(zel::jpeg PROPERTIES IMPORTED_LOCATION ${ZEL_WINDEPS_DIR}/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${ZEL_WINDEPS_DIR}/include)
  # libdeflate from Debian's sources, in a folder of its own (tools/build-win-deps).
  set(ZEL_WINDEFLATE_DIR "${zel_windeps}/libdeflate-current" CACHE PATH "Windows build of libdeflate")
  if(NOT EXISTS ${ZEL_WINDEFLATE_DIR}/lib/libdeflate.a)
    message(FATAL_ERROR "No Windows libdeflate in ${ZEL_WINDEFLATE_DIR}: run tools/setup")
  endif()
  add_library(zel::deflate STATIC IMPORTED)
  set_target_properties(zel::deflate PROPERTIES IMPORTED_LOCATION ${ZEL_WINDEFLATE_DIR}/lib/libdeflate.a
    INTERFACE_INCLUDE_DIRECTORIES ${ZEL_WINDEFLATE_DIR}/include)

  # GoogleTest from the sources Debian's googletest package ships, built with mingw.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  add_library(zel::gtest_main ALIAS gtest_main)
  add_library(zel::gtest ALIAS gtest)
else()
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(GTest REQUIRED)
  add_library(zel::zlib ALIAS ZLIB::ZLIB)
  add_library(zel::png ALIAS PNG::PNG)
  add_library(zel::jpeg ALIAS JPEG::JPEG)
  # Debian's libdeflate-dev has no CMake package file.
  find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
  find_library(LIBDEFLATE_LIBRARY deflate REQUIRED)
  add_library(zel::deflate UNKNOWN IMPORTED)
  set_target_properties(zel::deflate PROPERTIES IMPORTED_LOCATION ${LIBDEFLATE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LIBDEFLATE_INCLUDE_DIR})
  add_library(zel::gtest_main ALIAS GTest::gtest_main)
  add_library(zel::gtest ALIAS GTest::gtest)
  find_package(benchmark QUIET)
endif()
