# Links with mold, or else lld, when the compiler can use it: each test binary carries the whole
# core library, and GNU ld spends much of a full build's time linking them. KOLVEX3_LINKER names
# the linker to use (-fuse-ld=NAME); empty keeps the compiler's default.
include(CheckLinkerFlag)

if(NOT DEFINED KOLVEX3_LINKER)
  set(KOLVEX3_LINKER "")
  foreach(candidate IN ITEMS mold lld)
    check_linker_flag(CXX "-fuse-ld=${candidate}" KOLVEX3_LINKER_${candidate}_WORKS)
    if(KOLVEX3_LINKER_${candidate}_WORKS)
      set(KOLVEX3_LINKER ${candidate})
      break()
    endif()
  endforeach()
  set(KOLVEX3_LINKER "${KOLVEX3_LINKER}" CACHE STRING "Linker for -fuse-ld (empty: the compiler's default)")
endif()

if(KOLVEX3_LINKER)
  add_link_options(-fuse-ld=${KOLVEX3_LINKER})
endif()
message(STATUS "Linker: ${KOLVEX3_LINKER}")
