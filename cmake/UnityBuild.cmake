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

# Every source compiles inside a batch, so the file-local names of all sources of one target share
# a scope: two sources must not define the same name in their anonymous namespaces, nor bring in a
# name with a using declaration that another source defines. A helper two sources need lives once
# in a shared header; a name that merely coincides is renamed for what it is in its file (the test
# sources keep their local names in a namespace named after the file, see tests/).
