# Helpers shared by every folder of the build.

# thornet_library(NAME [DIR dir] [SUBDIRS folders...] [DEPS libs...] [PRIVATE_DEPS libs...])
# A static library of every .cpp directly in DIR (the current folder by default) and directly
# in each of its SUBDIRS; headers are included from the top of the repository
# ("engine/runtime/TorvelString.h", "platform/ui/widgets/Widget.h").
function(thornet_library name)
  cmake_parse_arguments(ARG "" "DIR" "SUBDIRS;DEPS;PRIVATE_DEPS;EXTRA_SOURCES" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(globs ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  foreach(sub IN LISTS ARG_SUBDIRS)
    if(NOT IS_DIRECTORY ${ARG_DIR}/${sub})
      message(FATAL_ERROR "thornet_library(${name}): no folder ${ARG_DIR}/${sub}")
    endif()
    list(APPEND globs ${ARG_DIR}/${sub}/*.cpp ${ARG_DIR}/${sub}/*.c)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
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

# Counts the OpenGL ES calls of a program (tests/support/gl/GLCallCounter.h): each of these
# functions is sent through a counting wrapper by the linker.
set(THORNET_COUNTED_GL_CALLS
  glActiveTexture glBindBuffer glBindTexture glBlendFunc glClear glClearColor glDepthMask
  glDisable glDisableVertexAttribArray glDrawArrays glDrawElements glEnable
  glEnableVertexAttribArray glGetIntegerv glScissor glTexImage2D glTexParameteri glTexSubImage2D
  glUniform1i glUniform2f glUniform4f glUseProgram glVertexAttribPointer glViewport
  glGetAttribLocation glGetUniformLocation)
function(thornet_count_gl_calls target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/gl/GLCallCounter.cpp)
  foreach(fn IN LISTS THORNET_COUNTED_GL_CALLS)
    target_link_options(${target} PRIVATE "-Wl,--wrap=${fn}")
  endforeach()
endfunction()
