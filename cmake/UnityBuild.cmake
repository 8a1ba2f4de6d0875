# Unity build: each target's sources compile in batches, one translation unit per batch, so the
# heavy headers (the standard library, GoogleTest, Boost.Python) are parsed and their inline code
# optimised once per batch instead of once per file; a full build takes a fraction of the CPU time.
# -DCMAKE_UNITY_BUILD=OFF compiles file by file (quicker rebuilds after editing a single file).
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC takes every included file for a header and warns when a type of an anonymous namespace
  # becomes part of another type there, which would break the one-definition rule if that header
  # were shared; a batch's sources are included by the batch alone, so nothing is shared.
  add_compile_options(-Wno-subobject-linkage)
endif()

# Sources that define a file-local name (in an anonymous namespace, or brought in with a using
# declaration) that another source of the same target defines too: in one batch the two would
# collide, so these compile on their own. Paths are relative to the folder of the calling
# CMakeLists.txt. A new source whose local names collide in a batch goes on the caller's list (the
# test sources keep such names in a namespace named after the file instead, see tests/).
function(kolvex3_compile_apart)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
