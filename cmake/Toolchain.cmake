# Compiler launcher, linker and flags shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

# Optimised with assertions on, whatever the build type says.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Tessivo)
endif()
set(CMAKE_CXX_FLAGS_TESSIVO "-O2")
set(CMAKE_C_FLAGS_TESSIVO "-O2")
add_compile_options(-Wall -Wextra)
# A section for every function and datum, so that a program linked with --gc-sections
# keeps only what it reaches (the page-image program in bench/).
add_compile_options(-ffunction-sections -fdata-sections)

# The sanitizer builds link every program with its debug information (the reports name
# file and line) compressed, and its relative relocations packed (DT_RELR, glibc 2.36)
# where a newer lld is installed: a program linked with the whole library otherwise
# takes about 1 GB, a quarter of it the relocations of the undefined-behaviour checks'
# records (11 million), which the loader also reads at every start.
if(TESSIVO_SANITIZE OR TESSIVO_TSAN)
  add_link_options(-Wl,--compress-debug-sections=zlib)
  find_program(LLD_RELR_PROGRAM NAMES ld.lld-16 ld.lld-15)
  if(LLD_PROGRAM AND LLD_RELR_PROGRAM)
    set(sanitizer_lld_dir ${CMAKE_BINARY_DIR}/lld-relr-sanitizer)
    file(MAKE_DIRECTORY ${sanitizer_lld_dir})
    file(CREATE_LINK ${LLD_RELR_PROGRAM} ${sanitizer_lld_dir}/ld.lld SYMBOLIC)
    add_link_options(-B${sanitizer_lld_dir}/ -Wl,-z,pack-relative-relocs)
  endif()
endif()

if(TESSIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
  # The leak checker asks the program for its suppressions (platform/text/FontconfigStart),
  # the undefined-behaviour checker a test program for its options (the test main): kept
  # and exported even where a program drops or hides what it does not call.
  add_link_options(-Wl,--undefined=__lsan_default_suppressions
                   -Wl,--export-dynamic-symbol=__lsan_default_suppressions
                   -Wl,--export-dynamic-symbol=__ubsan_default_options)
endif()

if(TESSIVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=thread)
  # The test main's suppressions (uninstrumented Qt), read by the sanitizer's runtime.
  add_link_options(-Wl,--export-dynamic-symbol=__tsan_default_suppressions)
endif()
