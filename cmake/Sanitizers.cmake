# Sanitizer configurations, applied to every target of the build.
# Sanitizer builds keep line tables only (-g1): a report names file and line, and every test
# binary carries the whole core library, so full debug information would cost gigabytes of disk
# and most of the link time.
# They also optimise at -O1, which keeps the instrumented code quick enough for the suite and
# takes about a quarter less compile time than -O2; the last -O on the command line wins.
# Their programs link as position-dependent executables: an instrumented test binary carries
# close to a million relative relocations (mostly the sanitizer's records of every global), which
# the loader would apply at every start, and CTest starts one process per test case.
if(KOLVEX3_SANITIZE OR KOLVEX3_TSAN)
  add_compile_options(-g1 -O1)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(KOLVEX3_SANITIZE)
  # No vptr check: with it the compiler clears an object's vtable pointer when its destructor ends,
  # and Boost.Python releases a value holder by asking that pointer (dynamic_cast<void*>) after
  # running the holder's destructor, so every record object handed to Python would crash when freed.
  set(KOLVEX3_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${KOLVEX3_SANITIZER_FLAGS})
  add_link_options(${KOLVEX3_SANITIZER_FLAGS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The address instrumentation defeats GCC's flow analysis inside Boost.Python's extract<> and
    # <regex>'s std::function states, which it then reports as maybe-uninitialized.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(KOLVEX3_TSAN)
  set(KOLVEX3_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${KOLVEX3_SANITIZER_FLAGS})
  add_link_options(${KOLVEX3_SANITIZER_FLAGS})
endif()
if(KOLVEX3_FUZZ)
  # Coverage instrumentation for every object, so that libFuzzer is guided by the library's code
  # and not only by what the target compiles itself.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
