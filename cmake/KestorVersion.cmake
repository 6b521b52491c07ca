# The version has one source: project(VERSION) in the top CMakeLists.txt. The
# programs read it from a generated header (link kestor_version, include
# "KestorVersion.h"); the manual pages and the package are configured from it.
# The release records written by hand, the changelog's newest entry and the
# metainfo's newest release, must name it too: a version raised without them
# stops here rather than in a package that contradicts itself.

set(kestor_version_dir ${PROJECT_BINARY_DIR}/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KestorVersion.h.in ${kestor_version_dir}/KestorVersion.h
               @ONLY)
add_library(kestor_version INTERFACE)
target_include_directories(kestor_version INTERFACE ${kestor_version_dir})

# kestor_check_release_record(file regex): the first match of `regex` in `file`
# must capture PROJECT_VERSION.
function(kestor_check_release_record file regex)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines REGEX "${regex}" LIMIT_COUNT 1)
  if(NOT lines MATCHES "${regex}" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
    message(FATAL_ERROR "${name} names version '${CMAKE_MATCH_1}' first, the project is "
                        "${PROJECT_VERSION}: add the release there")
  endif()
endfunction()

kestor_check_release_record(${PROJECT_SOURCE_DIR}/packaging/changelog "^kestor \\(([^)]+)\\)")
kestor_check_release_record(
  ${PROJECT_SOURCE_DIR}/data/metainfo/${KESTOR_APP_ID}.metainfo.xml
  "<release version=\"([^\"]+)\"")
