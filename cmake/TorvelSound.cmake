# thornet_sound(OUTPUT file DESC description [RAW raw-samples-file])
# Makes one sound with tools/soundgen as a build step; the encoding follows the description's
# "encoding" line or the output's extension (.wav, .ogg, .mp3). Depend on the custom target
# the call makes (named after the output file) or list the output as a source.
function(thornet_sound)
  cmake_parse_arguments(ARG "" "OUTPUT;DESC;RAW;TARGET" "" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_DESC)
    message(FATAL_ERROR "thornet_sound needs OUTPUT and DESC")
  endif()
  get_filename_component(out_dir ${ARG_OUTPUT} DIRECTORY)
  set(outputs ${ARG_OUTPUT})
  set(extra)
  if(ARG_RAW)
    list(APPEND outputs ${ARG_RAW})
    set(extra --raw ${ARG_RAW})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND $<TARGET_FILE:soundgen> ${ARG_DESC} ${ARG_OUTPUT} ${extra}
    DEPENDS soundgen ${ARG_DESC}
    COMMENT "Making sound ${ARG_OUTPUT}"
    VERBATIM)
  if(ARG_TARGET)
    add_custom_target(${ARG_TARGET} DEPENDS ${outputs})
  endif()
endfunction()
