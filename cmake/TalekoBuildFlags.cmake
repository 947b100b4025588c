# How much the compiler is asked to do, for the build types `./setup` and the benchmarks use.
#
# Debug information: a RelWithDebInfo build (what `./setup run` and `./setup test` configure) keeps
# line tables and function names (-g1): backtraces, crash reports and the sanitizers' reports name the
# function, file and line. The full information (variables, types), -g, took between an eighth and
# a third of the compile time of the heavy files (docs/performance.md, "Building the program");
# configure with -DTALEKO_FULL_DEBUG_INFO=ON to step through the program with a debugger. The
# optimisation stays as it is (-O2), so the benchmarks measure the program as shipped.
option(TALEKO_FULL_DEBUG_INFO "Full debug information (-g) in a RelWithDebInfo build, not only line tables (-g1)" OFF)
if(NOT TALEKO_FULL_DEBUG_INFO)
  # After CMAKE_CXX_FLAGS_RELWITHDEBINFO's -g on the command line, so it is the level that counts.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# taleko_build_tool(<target>...): the build-time tools of data/ (they draw pictures, write databases,
# help and language files once per build) compile their own sources with light optimisation and no
# debug information; the libraries they link are the program's own, built as for the program.
function(taleko_build_tool)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1> $<$<CONFIG:RelWithDebInfo,Release>:-g0>)
  endforeach()
endfunction()
