# Build switches shared by every target: warnings, warnings-as-errors, sanitizers.
option(PLOTWICK_WERROR "Treat compiler warnings as errors" OFF)
option(PLOTWICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(PLOTWICK_GUI "Build the Qt window and its platform part" ON)
option(PLOTWICK_TESTS "Build the tests" ON)
option(PLOTWICK_BENCH "Build the benchmarks (needs Google Benchmark)" ON)
option(PLOTWICK_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

add_library(plotwick_warnings INTERFACE)
target_compile_options(plotwick_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(PLOTWICK_WERROR)
    target_compile_options(plotwick_warnings INTERFACE -Werror)
endif()

if(PLOTWICK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
