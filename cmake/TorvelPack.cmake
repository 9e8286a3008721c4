# thornet_pack(TARGET name OUTPUT file.tvp DIR srcdir [PREFIX p] [DEPENDS ...])
# Builds a media pack from every file below DIR with tools/tvp, each entry named
# PREFIX/relative/path. The pack is rebuilt when a file below DIR changes, appears or goes,
# and when one of DEPENDS (files or targets that generate content into DIR) changes.
# A relative OUTPUT is taken in the current binary folder, a relative DIR in the current
# source folder.
function(thornet_pack)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT;DIR;PREFIX" "DEPENDS" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_OUTPUT OR NOT ARG_DIR)
    message(FATAL_ERROR "thornet_pack needs TARGET, OUTPUT and DIR")
  endif()
  cmake_path(ABSOLUTE_PATH ARG_DIR BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
  cmake_path(ABSOLUTE_PATH ARG_OUTPUT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS LIST_DIRECTORIES false ${ARG_DIR}/*)
  list(SORT sources)
  # The list of sources as a file that changes only when the list does, so a removed
  # source rebuilds the pack as well.
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}.sources)
  string(REPLACE ";" "\n" listing_text "${sources}")
  file(CONFIGURE OUTPUT ${listing} CONTENT "${listing_text}\n")
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND $<TARGET_FILE:tvp> create ${ARG_OUTPUT} ${ARG_DIR} ${ARG_PREFIX}
    DEPENDS tvp ${listing} ${sources} ${ARG_DEPENDS}
    COMMENT "Packing ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
