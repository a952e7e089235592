# Build helpers shared by the app, the tests and the benchmarks.

# GCC 12 reports moves of std::optional<QString> inside std::rotate and std::swap as "maybe
# uninitialized" (inside the standard library and Qt, once optimising): false alarms, left out.
set(VL_WARNINGS -Wall -Wextra -Wshadow -Wno-maybe-uninitialized)
if(VL_WERROR)
    list(APPEND VL_WARNINGS -Werror)
endif()
# A unity build (CMAKE_UNITY_BUILD) compiles the files of one library in batches, so names in
# anonymous namespaces must be unique within the library. Tests and benchmarks are compiled one
# file at a time: each names its cases and helpers freely, and they reuse a precompiled header.

# vl_library(<target> DIRS <dir>... [DEPS <target>...])
# One static library from every .cpp/.h directly inside the given folders
# (relative to Vantaloop/). A folder without sources still gives a target.
function(vl_library name)
    cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
    set(srcs)
    foreach(d IN LISTS A_DIRS)
        file(GLOB s CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/Vantaloop/${d}/*.cpp
            ${PROJECT_SOURCE_DIR}/Vantaloop/${d}/*.h
            ${PROJECT_SOURCE_DIR}/Vantaloop/${d}/*.qrc)
        list(APPEND srcs ${s})
    endforeach()
    set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp)
    if(NOT EXISTS ${anchor})
        file(WRITE ${anchor} "// Keeps a library without sources linkable.\n")
    endif()
    add_library(${name} STATIC ${srcs} ${anchor})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Vantaloop ${PROJECT_BINARY_DIR}/generated)
    target_compile_options(${name} PRIVATE ${VL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# vl_tests(<folder under tests/> LIBS <target>...)
# Unit tests in tests/<folder>/*.cpp run offscreen and in parallel;
# tests/<folder>/Display/*.cpp need the shared X display and run one at a time.
function(vl_tests folder)
    cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
    string(REPLACE "/" "_" id ${folder})
    file(GLOB unit CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    file(GLOB display CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/Display/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/Display/*.h)
    if(unit)
        add_executable(tests_${id} ${unit})
        set_target_properties(tests_${id} PROPERTIES UNITY_BUILD OFF)
        target_link_libraries(tests_${id} PRIVATE vl_test_support ${A_LIBS})
        target_compile_options(tests_${id} PRIVATE ${VL_WARNINGS})
        target_precompile_headers(tests_${id} REUSE_FROM vl_test_support)
        gtest_discover_tests(tests_${id}
            TEST_PREFIX "${folder}."
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS unit TIMEOUT 120)
    endif()
    if(display)
        add_executable(tests_${id}_display ${display})
        set_target_properties(tests_${id}_display PROPERTIES UNITY_BUILD OFF)
        target_link_libraries(tests_${id}_display PRIVATE vl_test_support ${A_LIBS})
        target_compile_options(tests_${id}_display PRIVATE ${VL_WARNINGS})
        target_precompile_headers(tests_${id}_display REUSE_FROM vl_test_support)
        gtest_discover_tests(tests_${id}_display
            TEST_PREFIX "${folder}.Display."
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS display RESOURCE_LOCK desktop TIMEOUT 180)
    endif()
endfunction()

# vl_benchmarks(<folder under bench/> LIBS <target>...)
function(vl_benchmarks folder)
    cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
    string(REPLACE "/" "_" id ${folder})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(srcs)
        add_executable(bench_${id} ${srcs})
        set_target_properties(bench_${id} PROPERTIES UNITY_BUILD OFF)
        target_link_libraries(bench_${id} PRIVATE vl_bench_support ${A_LIBS})
        target_compile_options(bench_${id} PRIVATE ${VL_WARNINGS})
    endif()
endfunction()

# vl_loaded_library(<target> <macro> <library file>)
# Lets <target> load a system library when it first needs it instead of linking it, so the app's
# start does not map it: <macro> is defined as the library's SONAME (e.g. "libpsl.so.5"), the
# name the dynamic loader finds the installed library by.
function(vl_loaded_library target macro file)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
    string(REGEX MATCH "SONAME +([^\n ]+)" found "${headers}")
    if(failed OR NOT found)
        message(FATAL_ERROR "no SONAME in ${file}")
    endif()
    target_compile_definitions(${target} PRIVATE ${macro}="${CMAKE_MATCH_1}")
endfunction()
