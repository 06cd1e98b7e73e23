# Helpers the folders use to add their files to the layer libraries.
#
# Each layer folder gets zel_<folder> (portable core, both builds) and zel_<folder>_win32 (Win32
# build only), made on the first file added. A library's include directory holds links to its own
# folder, the folders below it and resources/ (identifiers and art data only), never to a higher
# one; resources/ itself sees only itself.

function(zel_make_layer_include_dirs)
  # resources/ is the bottom: its own view holds nothing but itself (the art generator's).
  set(dir ${CMAKE_BINARY_DIR}/layers/resources)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/resources ${dir}/resources SYMBOLIC)
  set(seen resources)
  foreach(layer ${ZEL_LAYERS})
    list(APPEND seen ${layer})
    set(dir ${CMAKE_BINARY_DIR}/layers/${layer})
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    foreach(folder ${seen})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

# The layer of the calling folder (its name below the project root).
function(zel_current_layer out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  list(FIND ZEL_LAYERS ${rel} index)
  if(index LESS 0)
    message(FATAL_ERROR "${rel} is not a layer folder (${ZEL_LAYERS})")
  endif()
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

function(zel_layer_library target layer)
  if(NOT TARGET ${target})
    add_library(${target} STATIC)
    # Only the layer's own view of the tree: no project-root include.
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/layers/${layer})
  endif()
endfunction()

# Core sources, built for both presets.
function(zel_core_sources)
  zel_current_layer(layer)
  zel_layer_library(zel_${layer} ${layer})
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(zel_${layer} PRIVATE ${ARGN})
endfunction()

# Win32-only sources; ignored by the native build.
function(zel_win32_sources)
  if(WIN32)
    zel_current_layer(layer)
    zel_layer_library(zel_${layer}_win32 ${layer})
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    target_sources(zel_${layer}_win32 PRIVATE ${ARGN})
  endif()
endfunction()

# Links every layer library to the one below it (core to core; Win32 to its own core and the Win32
# library below), and makes zel_core and zel_win32 the whole stack for programs and tests.
function(zel_link_layers)
  # Every header compiles on its own in its layer's library, so a header that nothing below
  # includes cannot hide an upward include (or a <windows.h> in a core header).
  foreach(layer ${ZEL_LAYERS})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${layer}/*.h)
    foreach(header ${headers})
      get_filename_component(name ${header} NAME_WE)
      set(check ${CMAKE_BINARY_DIR}/header_checks/${layer}/${name}_h.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
      if(name MATCHES "_win32$")
        if(WIN32)
          zel_layer_library(zel_${layer}_win32 ${layer})
          target_sources(zel_${layer}_win32 PRIVATE ${check})
        endif()
      else()
        zel_layer_library(zel_${layer} ${layer})
        target_sources(zel_${layer} PRIVATE ${check})
      endif()
    endforeach()
  endforeach()

  add_library(zel_core INTERFACE)
  add_library(zel_win32 INTERFACE)
  set(core_below "")
  set(win32_below "")
  foreach(layer ${ZEL_LAYERS})
    if(TARGET zel_${layer})
      if(core_below)
        target_link_libraries(zel_${layer} PUBLIC ${core_below})
      else()
        target_link_libraries(zel_${layer} PUBLIC zel::png zel::jpeg zel::deflate zel::zlib)
      endif()
      set(core_below zel_${layer})
    endif()
    if(TARGET zel_${layer}_win32)
      if(core_below)
        target_link_libraries(zel_${layer}_win32 PUBLIC ${core_below})
      endif()
      if(win32_below)
        target_link_libraries(zel_${layer}_win32 PUBLIC ${win32_below})
      else()
        target_link_libraries(zel_${layer}_win32 PUBLIC gdi32 user32 kernel32 shell32 comdlg32 winmm)
      endif()
      set(win32_below zel_${layer}_win32)
    endif()
  endforeach()
  target_link_libraries(zel_core INTERFACE ${core_below})
  if(WIN32)
    # The Win32 stack and, below it, the top core library: a core file of a higher layer that only
    # a core test uses still links.
    target_link_libraries(zel_win32 INTERFACE ${win32_below} ${core_below})
    target_link_libraries(win32_tests PRIVATE zel_win32)
  endif()
  target_link_libraries(core_tests PRIVATE zel_core)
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
