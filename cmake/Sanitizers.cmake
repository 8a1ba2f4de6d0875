# Sanitizer configurations, applied to every target of the build.
if(KOLVEX3_SANITIZE)
  set(KOLVEX3_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${KOLVEX3_SANITIZER_FLAGS})
  add_link_options(${KOLVEX3_SANITIZER_FLAGS})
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
