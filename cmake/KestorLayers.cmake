# The layering of the sources: which folder may include which, and which of a
# folder's headers are its own business.
#
# Sources include each other by folder ("imaging/Picture.h"), but there is no
# project-wide include directory. Each folder is a layer with a public include
# folder of its own in the build tree, holding one forwarding header for each
# of its public headers; a library adds that folder to its PUBLIC include
# directories and its private headers to its PRIVATE ones. So a folder sees the
# public headers of the libraries it links and nothing else, and a private
# header (the engine's SpiderMonkey runtime above all) is not found from
# anywhere else.
#
# The compiler enforces what the link graph allows; tests/layering checks the
# finer rules below against every source file: the declared dependencies (a
# DAG), private headers, and no Qt in the core.

set(KESTOR_LAYER_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
set(KESTOR_LAYER_MANIFEST ${PROJECT_BINARY_DIR}/layers.txt)
set_property(GLOBAL PROPERTY KESTOR_LAYERS "")

# Writes `file` only when its text changes, so a new configure run does not
# rebuild everything that includes it.
function(kestor_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# Forwarding headers in `root` for `headers` (paths relative to the project),
# and removal of any left over from headers since renamed or made private.
function(kestor_write_forwarders root headers)
  set(wanted)
  foreach(header ${headers})
    set(forwarder ${root}/${header})
    list(APPEND wanted ${forwarder})
    kestor_write_if_changed(${forwarder}
      "// Made by the build (cmake/KestorLayers.cmake): ${header} as its layer publishes it.\n#pragma once\n#include \"${PROJECT_SOURCE_DIR}/${header}\"\n")
  endforeach()
  file(GLOB_RECURSE existing ${root}/*.h)
  foreach(file ${existing})
    if(NOT file IN_LIST wanted)
      file(REMOVE ${file})
    endif()
  endforeach()
endfunction()

# kestor_layer(name FOLDER folder [QT] [RECURSE] [INCLUDE_ROOT dir]
#              [DEPENDS layer...] [PRIVATE_HEADERS name.h...] [EXCLUSIVE_INCLUDES prefix...])
#
# FOLDER       the folder, relative to the project ("album/ui").
# QT           the folder may include Qt; core folders may not.
# RECURSE      the layer takes in the folder's subfolders too (tests/).
# INCLUDE_ROOT the folder already has a public include folder of its own,
#              used as it is (the data library's include/).
# DEPENDS      the layers whose public headers this one's sources may include.
# PRIVATE_HEADERS  headers only this folder (and its tests) may include.
# EXCLUSIVE_INCLUDES  third-party include prefixes only this folder may use.
#
# Makes the INTERFACE target kestor_<name>_headers (the layer's public include
# folder and those of its dependencies) and the private include folder that
# kestor_use_layer hands to the layer's own targets.
function(kestor_layer name)
  cmake_parse_arguments(L "QT;RECURSE" "FOLDER;INCLUDE_ROOT"
                        "DEPENDS;PRIVATE_HEADERS;EXCLUSIVE_INCLUDES" ${ARGN})
  if(L_RECURSE)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/${L_FOLDER}/*.h)
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/${L_FOLDER}/*.h)
  endif()
  foreach(private ${L_PRIVATE_HEADERS})
    if(NOT "${L_FOLDER}/${private}" IN_LIST headers)
      message(FATAL_ERROR "Layer ${name}: private header ${L_FOLDER}/${private} does not exist")
    endif()
  endforeach()
  set(public_headers)
  set(private_headers)
  foreach(header ${headers})
    get_filename_component(file_name ${header} NAME)
    if(file_name IN_LIST L_PRIVATE_HEADERS)
      list(APPEND private_headers ${header})
    else()
      list(APPEND public_headers ${header})
    endif()
  endforeach()

  set(public_root ${KESTOR_LAYER_INCLUDE_ROOT}/${name}/public)
  set(private_root ${KESTOR_LAYER_INCLUDE_ROOT}/${name}/private)
  if(L_INCLUDE_ROOT)
    set(public_root ${PROJECT_SOURCE_DIR}/${L_INCLUDE_ROOT})
  else()
    kestor_write_forwarders(${public_root} "${public_headers}")
  endif()
  kestor_write_forwarders(${private_root} "${private_headers}")

  add_library(kestor_${name}_headers INTERFACE)
  target_include_directories(kestor_${name}_headers INTERFACE ${public_root})
  foreach(dependency ${L_DEPENDS})
    if(NOT TARGET kestor_${dependency}_headers)
      message(FATAL_ERROR "Layer ${name} depends on ${dependency}, declared after it or not at all: "
                          "declare layers below the ones they use")
    endif()
    target_link_libraries(kestor_${name}_headers INTERFACE kestor_${dependency}_headers)
  endforeach()
  set_property(GLOBAL PROPERTY KESTOR_LAYER_PRIVATE_ROOT_${name} ${private_root})
  set_property(GLOBAL PROPERTY KESTOR_LAYER_OF_${L_FOLDER} ${name})

  # One line per layer for the layering check: name|folder|qt|recurse|depends|private|exclusive
  list(JOIN L_DEPENDS "," depends)
  list(JOIN L_PRIVATE_HEADERS "," private)
  list(JOIN L_EXCLUSIVE_INCLUDES "," exclusive)
  set(qt 0)
  if(L_QT)
    set(qt 1)
  endif()
  set(recurse 0)
  if(L_RECURSE)
    set(recurse 1)
  endif()
  set_property(GLOBAL APPEND_STRING PROPERTY KESTOR_LAYERS
               "${name}|${L_FOLDER}|${qt}|${recurse}|${depends}|${private}|${exclusive}\n")
endfunction()

# The layer a target's sources belong to: its public include folder becomes the
# target's PUBLIC include directories, its private headers PRIVATE ones.
function(kestor_use_layer target name)
  if(NOT TARGET kestor_${name}_headers)
    message(FATAL_ERROR "${target}: no layer named ${name}")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE kestor_${name}_headers)
  else()
    target_link_libraries(${target} PUBLIC kestor_${name}_headers)
  endif()
  get_property(private_root GLOBAL PROPERTY KESTOR_LAYER_PRIVATE_ROOT_${name})
  target_include_directories(${target} PRIVATE ${private_root})
endfunction()

# The layer of the folder being configured, if it declared one; empty if not.
function(kestor_layer_of_current_folder out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(name GLOBAL PROPERTY KESTOR_LAYER_OF_${folder})
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# A library made by the folder helpers takes the layer of its folder.
function(kestor_use_folder_layer target)
  kestor_layer_of_current_folder(name)
  if(name)
    kestor_use_layer(${target} ${name})
  endif()
endfunction()

# A test of layer `name` may include that layer's private headers as well, and
# the test support headers.
function(kestor_use_test_layer target name)
  if(TARGET kestor_tests_headers)
    target_link_libraries(${target} PRIVATE kestor_tests_headers)
  endif()
  if(name AND TARGET kestor_${name}_headers)
    get_property(private_root GLOBAL PROPERTY KESTOR_LAYER_PRIVATE_ROOT_${name})
    target_include_directories(${target} PRIVATE ${private_root})
  endif()
endfunction()

# ---------------------------------------------------------------------------
# The layers, each below the ones it uses. The dependencies are the ones the
# sources have; a new one is a design decision, made here.

kestor_layer(platform FOLDER platform)
kestor_layer(datacask FOLDER datacask INCLUDE_ROOT datacask/include
  DEPENDS platform)
# The engine's SpiderMonkey runtime and everything built on it stay inside the
# engine library: only the records that cross its interface are public.
kestor_layer(engine FOLDER engine
  DEPENDS datacask platform
  PRIVATE_HEADERS ExifTexts.h FolderCopy.h PageEncoding.h PageNames.h ScriptObjectModel.h
                  ScriptRuntime.h StyleRecord.h StyleResources.h TemplateExpander.h
                  VellumixEngine.h
  EXCLUSIVE_INCLUDES jsapi.h jsfriendapi.h js/ mozilla/)
kestor_layer(imaging FOLDER imaging
  DEPENDS engine platform
  EXCLUSIVE_INCLUDES vips/)
kestor_layer(settings FOLDER settings
  DEPENDS engine platform
  PRIVATE_HEADERS TemplateDescriptor.h)
kestor_layer(publish FOLDER publish
  DEPENDS platform)
kestor_layer(album FOLDER album
  DEPENDS datacask engine imaging platform
  PRIVATE_HEADERS PictureFiles.h)
kestor_layer(generation FOLDER generation
  DEPENDS album engine imaging platform settings)
kestor_layer(cli FOLDER cli
  DEPENDS album engine generation imaging platform publish settings)

# The desktop program's folders.
kestor_layer(widgets FOLDER widgets QT
  DEPENDS engine imaging platform)
kestor_layer(viewing FOLDER viewing QT
  DEPENDS album imaging widgets
  PRIVATE_HEADERS DisplayImage.h FittedRect.h PhotoPreview.h)
kestor_layer(publish_ui FOLDER publish/ui QT
  DEPENDS platform publish settings widgets
  PRIVATE_HEADERS ConnectionWizard.h ControlNaming.h FtpTransferDialog.h SiteManagerDialog.h
                  TransferAnimation.h)
kestor_layer(settings_ui FOLDER settings/ui QT
  DEPENDS imaging platform settings widgets
  PRIVATE_HEADERS ChoiceEntryDelegate.h ImagePreviewStatic.h OptionsPage.h PageControls.h)
kestor_layer(album_ui FOLDER album/ui QT
  DEPENDS album publish_ui widgets
  PRIVATE_HEADERS AlbumHistoryModel.h)
kestor_layer(generation_ui FOLDER generation/ui QT
  DEPENDS album engine generation publish_ui settings
  PRIVATE_HEADERS GenerationProgressDialog.h ViewAlbumDialog.h)
kestor_layer(shell FOLDER shell QT
  DEPENDS album album_ui engine generation generation_ui imaging platform publish_ui settings
          settings_ui viewing widgets)

# Tests and benchmarks stand outside the graph: they may include any public
# header, and a folder's tests its private ones too. The test support headers
# are a layer of their own so that tests find them as "tests/support/...".
kestor_layer(tests FOLDER tests RECURSE)

get_property(kestor_layers GLOBAL PROPERTY KESTOR_LAYERS)
kestor_write_if_changed(${KESTOR_LAYER_MANIFEST} "${kestor_layers}")
