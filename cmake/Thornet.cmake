# Helpers shared by every folder of the build.

# thornet_library(NAME DIR [DEPS libs...] [PRIVATE_DEPS libs...])
# A static library of every .cpp directly in DIR; headers are included from the top of the
# repository ("engine/runtime/TorvelString.h").
function(thornet_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS;EXTRA_SOURCES" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  add_library(${name} STATIC ${srcs} ${ARG_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Recurse into every direct subfolder of the current folder that has a CMakeLists.txt.
macro(thornet_add_subfolders)
  file(GLOB _thornet_subs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _thornet_subs)
  foreach(_sub IN LISTS _thornet_subs)
    if(IS_DIRECTORY ${_sub} AND EXISTS ${_sub}/CMakeLists.txt)
      add_subdirectory(${_sub})
    endif()
  endforeach()
endmacro()
