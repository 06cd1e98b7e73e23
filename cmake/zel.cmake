# Helpers the folders use to add their files to the shared targets.

# Core sources, built for both presets.
function(zel_core_sources)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(zel_core PRIVATE ${ARGN})
endfunction()

# Win32-only sources; ignored by the native build.
function(zel_win32_sources)
  if(WIN32)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    target_sources(zel_win32 PRIVATE ${ARGN})
  endif()
endfunction()

# Core unit tests (paths relative to the calling folder), run natively and under Wine.
function(zel_core_tests)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(core_tests PRIVATE ${ARGN})
endfunction()

# Tests that need Windows (GDI, clipboard, dialogs); only in the win32 build.
function(zel_win32_tests)
  if(WIN32)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    target_sources(win32_tests PRIVATE ${ARGN})
  endif()
endfunction()

# A test program run by ctest; Windows programs go through the Wine wrapper
# (CMAKE_CROSSCOMPILING_EMULATOR), each with its own display and prefix.
function(zel_add_test target)
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endfunction()
