# Compiler options shared by both presets.
if(MSVC)
  message(FATAL_ERROR "Build with g++ (host) or mingw-w64 (win32)")
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(WIN32)
  # ANSI Windows APIs; 32-bit static program with no DLLs to ship. Sources stay UTF-8 with no
  # -fexec-charset=CP932: the C++20 <chrono> header holds a character cp932 lacks. User-visible
  # Japanese texts live in the string table; tests turn UTF-8 literals into cp932 at run time
  # (tests/win32/ansi_text_win32.h).
  add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 NOMINMAX)
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Every processor that runs Windows 8 or later has SSE2; off only to measure what it gives.
  option(ZEL_SSE2 "Build the Windows program for SSE2" ON)
  if(ZEL_SSE2)
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
  # Reproducible programs: no link time in the PE header.
  add_link_options(-Wl,--no-insert-timestamp)
endif()

if(ZEL_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
