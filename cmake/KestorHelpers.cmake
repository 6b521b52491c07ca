# Warnings are errors in our own code; third-party headers come in as -isystem.
# The folders in KESTOR_CONVERSION_FOLDERS also spell out every conversion that
# can change a value or its sign.
set(KESTOR_CONVERSION_FOLDERS platform datacask settings album cli)
function(kestor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                                           -Wno-unused-parameter -Werror)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder IN_LIST KESTOR_CONVERSION_FOLDERS)
    target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion)
  endif()
endfunction()

# Where a test finds the sources, the build and the camera photos kept in the
# repository (tests/data/camera/photos), and where it is built.
function(kestor_test_executable target)
  target_compile_definitions(${target} PRIVATE
    KESTOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KESTOR_BINARY_DIR="${PROJECT_BINARY_DIR}"
    KESTOR_CORPUS_DIR="${PROJECT_SOURCE_DIR}/tests/data/camera")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  kestor_use_test_layer(${target} "")
endfunction()

# kestor_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable per unit; each TEST becomes its own ctest entry.
function(kestor_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  kestor_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
  kestor_test_executable(${T_NAME})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KESTOR_HOME=${KESTOR_SHARE_DIR}")
  kestor_sanitizer_defaults(${T_NAME})
endfunction()

# In a sanitizer build, every program carries our LeakSanitizer suppressions
# (tests/lsan.supp: process-wide caches of libraries, checked one by one) and
# UBSan options, so they hold however the program is started.
function(kestor_sanitizer_defaults target)
  if(NOT KESTOR_SANITIZE)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/SanitizerDefaults.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
  file(STRINGS ${PROJECT_SOURCE_DIR}/tests/lsan.supp lines REGEX "^[^#]")
  set(KESTOR_LSAN_SUPPRESSIONS "")
  foreach(line ${lines})
    string(APPEND KESTOR_LSAN_SUPPRESSIONS "${line}\\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()

# kestor_core_library(name LIBS ...): a static library of every .cpp in the
# current folder (one class or cohesive unit per file), warnings as errors.
function(kestor_core_library name)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  kestor_use_folder_layer(${name})
  kestor_warnings(${name})
endfunction()

# kestor_test_folder(LIBS ...): one test executable per *Test.cpp in the folder.
function(kestor_test_folder prefix)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    set(libs)
    foreach(lib ${T_LIBS})
      if(TARGET ${lib})
        list(APPEND libs ${lib})
      endif()
    endforeach()
    kestor_add_test(NAME ${prefix}_${stem} SOURCES ${test} LIBS ${libs})
    kestor_use_test_layer(${prefix}_${stem} ${prefix})
  endforeach()
endfunction()

# kestor_qt_library(name LIBS ...): a static library of the Qt sources in the
# current folder (every .cpp but main.cpp), with moc run on its headers.
function(kestor_qt_library name)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${L_LIBS})
  kestor_use_folder_layer(${name})
  kestor_warnings(${name})
endfunction()

# kestor_qt_test_folder(prefix LIBS ...): one Qt Test executable per *Test.cpp,
# run on the offscreen platform with a configuration folder of its own.
function(kestor_qt_test_folder prefix)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    set(name ${prefix}_${stem})
    add_executable(${name} ${test})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    kestor_warnings(${name})
    target_link_libraries(${name} PRIVATE Qt6::Test Qt6::Widgets ${T_LIBS})
    kestor_test_executable(${name})
    kestor_use_test_layer(${name} ${prefix})
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;KESTOR_HOME=${KESTOR_SHARE_DIR};KESTOR_CONFIG_DIR=${PROJECT_BINARY_DIR}/tests/${name}.config;VIPS_WARNING=0")
    kestor_sanitizer_defaults(${name})
  endforeach()
endfunction()

# The version header and the check of the release records against it.
include(${CMAKE_CURRENT_LIST_DIR}/KestorVersion.cmake)
