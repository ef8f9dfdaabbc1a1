# Shared helpers of the build. Every library, tool and test is declared through them so that
# warnings, sanitizers and output folders stay the same everywhere.

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(VLS_WARNINGS -Wall -Wextra)
if(VLS_UNITY)
  # In a batch every source but the first is an included file, so a test fixture of an anonymous
  # namespace looks to GCC like one declared in a header.
  list(APPEND VLS_WARNINGS -Wno-subobject-linkage)
endif()
option(VLS_FUZZ "Build fuzz targets with libFuzzer (clang)" OFF)
if(VLS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # A sanitized build is a test build: -O1 is the level the sanitizers are made for, and it halves
  # the compile time of the libraries. Line tables (-g1) are what the sanitizers' reports need;
  # full debug information costs a tenth to a quarter more compile time, and every process's
  # leak check reads it again at exit.
  string(REPLACE "-O2" "-O1" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_RELWITHDEBINFO "${CMAKE_C_FLAGS_RELWITHDEBINFO}")
endif()

# In libFuzzer builds every library is instrumented for coverage, so the fuzzer sees the readers.
if(VLS_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The sanitized test build links the libraries as shared objects: the hundred-odd test programs
# then hold only their own code, not each a copy of every library it uses, which took the build
# folder from about 6 GB to 2 GB. Shipped programs stay statically linked.
if(VLS_SANITIZE AND NOT VLS_FUZZ)
  option(VLS_SHARED "Build the project's libraries as shared libraries" ON)
else()
  option(VLS_SHARED "Build the project's libraries as shared libraries" OFF)
endif()
if(VLS_SHARED)
  set(VLS_LIBRARY_TYPE SHARED)
else()
  set(VLS_LIBRARY_TYPE STATIC)
endif()

# No compressed debug information (-gz): the sanitizers' symbolizer inflates it again in every
# process that reports or checks for leaks, which doubled the cost of each test program's exit.

# Adds every direct sub-folder of TOP that has a CMakeLists.txt (recursively through folders
# that have none, so tests/platform/base works).
function(vls_add_subfolders top)
  file(GLOB_RECURSE lists RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${top}/*/CMakeLists.txt)
  list(SORT lists)
  set(done "")
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    # skip folders nested inside one already added
    set(nested FALSE)
    foreach(p IN LISTS done)
      string(FIND "${d}/" "${p}/" pos)
      if(pos EQUAL 0)
        set(nested TRUE)
      endif()
    endforeach()
    if(NOT nested)
      add_subdirectory(${PROJECT_SOURCE_DIR}/${d} ${PROJECT_BINARY_DIR}/${d})
      list(APPEND done ${d})
    endif()
  endforeach()
  set(done "")
endfunction()

# vls_library(NAME SOURCES... [DEPS libs...] [SYSTEM_DEPS libs...])
function(vls_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} ${VLS_LIBRARY_TYPE} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VLS_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# vls_tool(NAME SOURCES... [DEPS libs...]): a program in build/bin.
function(vls_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${VLS_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
endfunction()

# vls_test(NAME SOURCES... [DEPS libs...] [LABELS l...] [TIMEOUT s] [SKIPPABLE]): one GoogleTest
# binary, one ctest. Tests find the build's programs through VLS_BIN_DIR and the readable sources
# through VLS_SOURCE_DIR. SKIPPABLE: a case that skips for want of a tool (GTEST_SKIP) makes ctest
# report the test as skipped, not passed.
function(vls_test name)
  cmake_parse_arguments(A "SKIPPABLE" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${VLS_WARNINGS})
  if(VLS_SANITIZE)
    # Test sources are mostly assertion macros: unoptimised they build about four times faster.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # The user's folders of a test that names none are the build's, never the real user's settings.
  set(home ${PROJECT_BINARY_DIR}/test-home/${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "VLS_BIN_DIR=${PROJECT_BINARY_DIR}/bin;VLS_SOURCE_DIR=${PROJECT_SOURCE_DIR};VLS_BUILD_DIR=${PROJECT_BINARY_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VLS_HEADLESS=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp;VLS_CONFIG_DIR=${home}/config;VLS_STATE_DIR=${home}/state;VLS_DATA_DIR=${home}/data;VLS_RUNTIME_DIR=${home}/run")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
  if(A_SKIPPABLE)
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endfunction()

# vls_fuzz(NAME SOURCES... [DEPS libs...] [RUNS n]): a fuzz target. With clang and VLS_FUZZ it is a
# libFuzzer binary; otherwise it links a small driver that replays the seed files and a fixed number
# (RUNS, default 3000) of deterministic mutations, and runs as a ctest so that every build
# exercises the reader.
function(vls_fuzz name)
  cmake_parse_arguments(A "" "RUNS" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(NOT A_RUNS)
    set(A_RUNS 3000)
  endif()
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  if(VLS_SANITIZE AND NOT VLS_FUZZ)
    # The replay only calls the readers, which the libraries hold, optimised.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(VLS_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # One replay driver for every target: compiled once, not once per reader.
    if(NOT TARGET vls_fuzz_replay)
      add_library(vls_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/fuzz/driver/replay_main.cpp)
      target_compile_options(vls_fuzz_replay PRIVATE ${VLS_WARNINGS})
    endif()
    target_link_libraries(${name} PRIVATE vls_fuzz_replay)
    add_test(NAME ${name} COMMAND ${name} --runs ${A_RUNS} ${A_SEEDS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS fuzz
      ENVIRONMENT "VLS_BIN_DIR=${PROJECT_BINARY_DIR}/bin;VLS_SOURCE_DIR=${PROJECT_SOURCE_DIR};VLS_BUILD_DIR=${PROJECT_BINARY_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
endfunction()

# vls_bench(NAME SOURCES... [DEPS libs...]): a Google Benchmark program in build/bench (not a test).
function(vls_bench name)
  if(NOT VLS_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# vls_subsystem(NAME): a subsystem folder made of area sub-folders. Each sub-folder with a
# CMakeLists.txt declares the library vls_NAME_SUB; vls_NAME links them all, so callers depend on
# the subsystem as one library while each area builds and tests on its own.
function(vls_subsystem name)
  file(GLOB subs RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT subs)
  add_library(vls_${name} INTERFACE)
  foreach(s IN LISTS subs)
    get_filename_component(d ${s} DIRECTORY)
    add_subdirectory(${d})
    if(TARGET vls_${name}_${d})
      target_link_libraries(vls_${name} INTERFACE vls_${name}_${d})
    endif()
  endforeach()
endfunction()

# vls_fuzz_with_seeds(NAME SOURCES... DEPS libs... GENERATOR src.cpp GENERATOR_DEPS libs...
#                     STAMP file): a fuzz target whose seeds a small program of the folder writes at
# build time, with the readers' own writers, into <build folder>/seeds (STAMP is one file it makes).
function(vls_fuzz_with_seeds name)
  cmake_parse_arguments(A "" "GENERATOR;STAMP" "SOURCES;DEPS;GENERATOR_DEPS" ${ARGN})
  set(gen make_${name}_seeds)
  add_executable(${gen} ${A_GENERATOR})
  target_include_directories(${gen} PRIVATE ${PROJECT_SOURCE_DIR})
  if(VLS_SANITIZE AND NOT VLS_FUZZ)
    target_compile_options(${gen} PRIVATE -O0)
  endif()
  target_link_libraries(${gen} PRIVATE ${A_GENERATOR_DEPS})
  set(seed_dir ${CMAKE_CURRENT_BINARY_DIR}/seeds)
  add_custom_command(OUTPUT ${seed_dir}/${A_STAMP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${seed_dir}
    COMMAND ${gen} ${seed_dir}
    DEPENDS ${gen})
  add_custom_target(${name}_seeds ALL DEPENDS ${seed_dir}/${A_STAMP})
  vls_fuzz(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS} DEPS ${A_DEPS} SEEDS ${seed_dir})
  add_dependencies(${name} ${name}_seeds)
endfunction()

# vls_skin(NAME MANIFEST file SVG files... [PNG files...] [DEST folder] [TARGET name]): the four
# screen-skin files <SET><NAME>.ECE (L06, L10, E06, E10) in DEST (default build/bin). The SVGs are
# drawn by rsvg-convert at full size for the 10 sets and at 640/1024 for the 06 sets; PNGs are
# copied as they are into both. skinc reads the manifest with --set, so marked lines and scaling
# apply (tools/skinc/README.md). TARGET (default skin_NAME) builds them with ALL.
function(vls_skin name)
  cmake_parse_arguments(A "" "MANIFEST;DEST;TARGET" "SVG;PNG" ${ARGN})
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  if(NOT A_DEST)
    set(A_DEST ${CMAKE_BINARY_DIR}/bin)
  endif()
  if(NOT A_TARGET)
    set(A_TARGET skin_${name})
  endif()
  get_filename_component(manifest ${A_MANIFEST} ABSOLUTE)
  get_filename_component(manifest_name ${manifest} NAME)
  set(outputs "")
  foreach(res 10 06)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-${res})
    if(res STREQUAL "10")
      set(zoom 1)
    else()
      set(zoom 0.625)
    endif()
    # One step draws and copies the whole set at one size: a skin has up to a hundred and forty
    # pictures, and a step each made most of the build's steps.
    set(pngs "")
    set(steps "")
    set(sources "")
    foreach(svg IN LISTS A_SVG)
      get_filename_component(svg_abs ${svg} ABSOLUTE)
      get_filename_component(base ${svg} NAME_WE)
      list(APPEND steps COMMAND ${RSVG_CONVERT} -z ${zoom} -o ${dir}/${base}.png ${svg_abs})
      list(APPEND pngs ${dir}/${base}.png)
      list(APPEND sources ${svg_abs})
    endforeach()
    foreach(png IN LISTS A_PNG)
      get_filename_component(png_abs ${png} ABSOLUTE)
      get_filename_component(base ${png} NAME)
      list(APPEND steps COMMAND ${CMAKE_COMMAND} -E copy ${png_abs} ${dir}/${base})
      list(APPEND pngs ${dir}/${base})
      list(APPEND sources ${png_abs})
    endforeach()
    add_custom_command(OUTPUT ${pngs} ${dir}/${manifest_name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      ${steps}
      COMMAND ${CMAKE_COMMAND} -E copy ${manifest} ${dir}/${manifest_name}
      DEPENDS ${sources} ${manifest}
      COMMENT "Skin pictures ${name} ${res}")
    foreach(depth L E)
      set(out ${A_DEST}/${depth}${res}${name}.ECE)
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${A_DEST}
        COMMAND skinc --set ${depth}${res} ${dir}/${manifest_name} ${out}
        DEPENDS skinc ${pngs} ${dir}/${manifest_name}
        COMMENT "Skin ${depth}${res}${name}")
      list(APPEND outputs ${out})
    endforeach()
  endforeach()
  add_custom_target(${A_TARGET} ALL DEPENDS ${outputs})
endfunction()

# vls_skin_drawn(NAME SCRIPT script.py MANIFEST file): vls_skin() over the SVG pictures that a
# picture script writes at configure time (`python3 SCRIPT OUTDIR` writes them and prints their
# names without ".svg", one a line).
function(vls_skin_drawn name)
  cmake_parse_arguments(A "" "SCRIPT;MANIFEST" "" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(svg_dir ${CMAKE_CURRENT_BINARY_DIR}/svg-${name})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${A_SCRIPT} ${svg_dir}
    OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${A_SCRIPT} failed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${A_SCRIPT})
  string(REPLACE "\n" ";" names "${names}")
  set(svgs "")
  foreach(n IN LISTS names)
    list(APPEND svgs ${svg_dir}/${n}.svg)
  endforeach()
  vls_skin(${name} MANIFEST ${A_MANIFEST} SVG ${svgs})
endfunction()
