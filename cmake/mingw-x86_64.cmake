# Cross-compiling for 64-bit Windows with mingw-w64: the build the tests run under Wine on
# machines that cannot start 32-bit programs (tools/test).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
