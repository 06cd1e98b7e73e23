# Capture of the selection, saving and clipboard copies; included from this folder's CMakeLists.txt.
zel_core_sources(image_saver.cpp)
zel_core_tests(../tests/core/image_saver_test.cpp ../tests/core/output_file_test.cpp)
zel_win32_sources(region_grabber_win32.cpp image_saver_win32.cpp clipboard_copy_win32.cpp)
zel_win32_tests(
  ../tests/win32/output_region_grabber_test.cpp
  ../tests/win32/output_clipboard_test.cpp
  ../tests/win32/output_saver_test.cpp
)
