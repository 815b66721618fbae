# SPDX-License-Identifier: GPL-3.0-or-later
# The three ways a folder adds a target: a library per source folder, a GoogleTest binary, a
# benchmark binary. Every CMakeLists.txt below the root uses only these.

# Sanitizers for every target, from scripts/test (SANITIZE=address,undefined ...).
set(DK_SANITIZE "" CACHE STRING "Comma-separated sanitizers (address, undefined, leak, thread)")
# Their reports need only functions, files and lines: line tables (-g1) in place of full debug
# information compile a fifth faster and link smaller binaries.
if(DK_SANITIZE)
    add_compile_options(-fsanitize=${DK_SANITIZE} -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -g1)
    add_link_options(-fsanitize=${DK_SANITIZE})
endif()

# lld links the test binaries three to four times faster than the default linker, and links are
# most of a build whose objects come from the compiler cache.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld DK_HAVE_LLD)
if(DK_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# The fuzz build (its own tree, clang): every target with coverage feedback for libFuzzer and
# with ASan and UBSan; dk_add_fuzzer then adds the libFuzzer binaries.
option(DK_FUZZ "Build the libFuzzer targets under ASan and UBSan (needs clang)" OFF)
if(DK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "DK_FUZZ needs clang (-DCMAKE_C_COMPILER=clang "
                            "-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Includes are written from the repository root ("Platform/Foundation/UserDefaults.h").
set(DK_INCLUDE_DIRS ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# dk_add_library(<folder> [SOURCES ...] [PUBLIC ...] [PRIVATE ...])
# One static library for a source folder: "Platform/Foundation" becomes the target
# Platform_Foundation with the alias Platform::Foundation. Without SOURCES, the folder's own
# .cpp and .h files (not its subfolders, which are targets of their own). A folder may give
# another name in place of its path, as the stack's layers do ("VuDOZAD/StackSip").
function(dk_add_library folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    string(REPLACE "/" "_" target "${folder}")
    string(REPLACE "/" "::" alias "${folder}")
    if(ARG_SOURCES)
        set(sources ${ARG_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
             ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    add_library(${target} STATIC ${sources})
    if(NOT "${alias}" STREQUAL "${target}")
        add_library(${alias} ALIAS ${target})
    endif()
    target_include_directories(${target} PUBLIC ${DK_INCLUDE_DIRS})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    set(DK_LAST_TARGET ${target} PARENT_SCOPE)
endfunction()

# dk_test_needs(<labels> <targets>...)
# The targets the tests of these labels run. Each label gets a target tests_for_<label> that
# builds only those, so a run of some labels (scripts/test -L) need not build the whole tree.
# dk_add_test and dk_add_benchmark call it; scripts/test adds the binaries that plain add_test
# cases name in their commands.
function(dk_test_needs labels)
    foreach(label IN LISTS labels)
        set_property(GLOBAL APPEND PROPERTY DK_TEST_LABELS ${label})
        set_property(GLOBAL APPEND PROPERTY DK_TEST_TARGETS_${label} ${ARGN})
    endforeach()
endfunction()

# dk_add_label_targets(): after every test is added, the tests_for_<label> targets and, for
# tools/test_targets.py, test-labels.txt in the build tree ("label: target..." a line).
function(dk_add_label_targets)
    get_property(labels GLOBAL PROPERTY DK_TEST_LABELS)
    list(REMOVE_DUPLICATES labels)
    list(SORT labels)
    set(text "")
    foreach(label IN LISTS labels)
        get_property(targets GLOBAL PROPERTY DK_TEST_TARGETS_${label})
        list(REMOVE_DUPLICATES targets)
        add_custom_target(tests_for_${label})
        add_dependencies(tests_for_${label} ${targets})
        list(JOIN targets " " line)
        string(APPEND text "${label}: ${line}\n")
    endforeach()
    file(WRITE ${PROJECT_BINARY_DIR}/test-labels.txt "${text}")
endfunction()

# dk_add_test(<name> SOURCES ... LABELS ... [LIBS ...] [RESOURCE_LOCK ...] [ENVIRONMENT ...]
#             [TIMEOUT seconds])
# A GoogleTest binary on the shared test main; every discovered case carries the labels.
function(dk_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LABELS;LIBS;RESOURCE_LOCK;ENVIRONMENT" ${ARGN})
    if(NOT ARG_LABELS)
        message(FATAL_ERROR "dk_add_test(${name}): LABELS is required")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    dk_test_needs("${ARG_LABELS}" ${name})
    target_link_libraries(${name} PRIVATE Resources TestSupport ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    # ENVIRONMENT is a list: its ";" must survive the list expansions of test discovery
    # (PRE_TEST), which take three levels of escaping.
    set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
    string(REPLACE ";" "\\\\\\\\\\\\\\\\;" environment "${environment}")
    set(properties LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}")
    if(ARG_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    if(ARG_TIMEOUT)
        list(APPEND properties TIMEOUT "${ARG_TIMEOUT}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties})
endfunction()

# dk_add_benchmark(<name> SOURCES ... [LIBS ...])
# A Google Benchmark binary whose main prints "X: <ratio>x baseline" for each BM_X paired
# with BM_X_Baseline. It is also a CTest test (label benchsmoke) with a minimal run time, so
# it keeps building and running; no timing is checked there.
function(dk_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    dk_test_needs(benchsmoke ${name})
    target_link_libraries(${name} PRIVATE Resources BenchSupport ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.001)
    set_tests_properties(${name} PROPERTIES LABELS benchsmoke
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# dk_add_fuzzer(<name> SOURCES ... CORPUS <folder> LABELS ... [LIBS ...])
# A fuzz target (LLVMFuzzerTestOneInput in SOURCES). Every build makes <name>_replay, a CTest
# case that runs each file of the corpus once (under the sanitizers in a sanitizer tree);
# with DK_FUZZ also <name>_fuzzer, the libFuzzer binary.
function(dk_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LABELS;LIBS" ${ARGN})
    if(NOT ARG_LABELS OR NOT ARG_CORPUS)
        message(FATAL_ERROR "dk_add_fuzzer(${name}): LABELS and CORPUS are required")
    endif()
    set(targets ${name}_replay)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    if(DK_FUZZ)
        list(APPEND targets ${name}_fuzzer)
        add_executable(${name}_fuzzer ${ARG_SOURCES})
        target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    endif()
    foreach(target IN LISTS targets)
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests
                                   ${PROJECT_SOURCE_DIR}/tests/fuzz)
        target_link_libraries(${target} PRIVATE Qt6::Core ${ARG_LIBS})
        target_compile_options(${target} PRIVATE -Wall -Wextra)
    endforeach()
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
