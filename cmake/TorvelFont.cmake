# thornet_font(OUTDIR dir NAME name FONT file.ttf SIZE px [TARGET t] [CODES list]
#              [LINE_HEIGHT n] [PAGE_SIZE n] [CHARSET latin1|cp1252] [BOLD]
#              [EMBED file.cpp SYMBOL name])
# Makes a bitmap font with tools/fontgen as a build step: OUTDIR/NAME.fnt (the XML description) and the page
# images OUTDIR/NAME_<page>.png (white glyphs, coverage in alpha), ready to be packed. FONT
# may name a file of the Debian font packages by its base name (looked for in
# THORNET_FONT_DIR). EMBED also writes a C++ source holding the first page and the glyph
# table (one page only). Depend on TARGET, or list the outputs as sources.
set(THORNET_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Where thornet_font looks for fonts named without a folder")

function(thornet_font)
  cmake_parse_arguments(ARG "BOLD" "OUTDIR;NAME;FONT;SIZE;TARGET;CODES;LINE_HEIGHT;PAGE_SIZE;CHARSET;EMBED;SYMBOL" "" ${ARGN})
  if(NOT ARG_OUTDIR OR NOT ARG_NAME OR NOT ARG_FONT OR NOT ARG_SIZE)
    message(FATAL_ERROR "thornet_font needs OUTDIR, NAME, FONT and SIZE")
  endif()
  if(NOT IS_ABSOLUTE ${ARG_FONT})
    set(ARG_FONT ${THORNET_FONT_DIR}/${ARG_FONT})
  endif()
  cmake_path(ABSOLUTE_PATH ARG_OUTDIR BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
  set(args --font ${ARG_FONT} --size ${ARG_SIZE} --out ${ARG_OUTDIR} --name ${ARG_NAME})
  if(ARG_CODES)
    list(APPEND args --codes ${ARG_CODES})
  endif()
  if(ARG_LINE_HEIGHT)
    list(APPEND args --line-height ${ARG_LINE_HEIGHT})
  endif()
  if(ARG_PAGE_SIZE)
    list(APPEND args --page-size ${ARG_PAGE_SIZE})
  endif()
  if(ARG_CHARSET)
    list(APPEND args --charset ${ARG_CHARSET})
  endif()
  if(ARG_BOLD)
    list(APPEND args --bold)
  endif()
  set(outputs ${ARG_OUTDIR}/${ARG_NAME}.fnt ${ARG_OUTDIR}/${ARG_NAME}_0.png)
  if(ARG_EMBED)
    cmake_path(ABSOLUTE_PATH ARG_EMBED BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
    list(APPEND args --embed ${ARG_EMBED} --symbol ${ARG_SYMBOL})
    list(APPEND outputs ${ARG_EMBED})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTDIR}
    COMMAND $<TARGET_FILE:fontgen> ${args}
    DEPENDS fontgen ${ARG_FONT}
    COMMENT "Making font ${ARG_NAME}"
    VERBATIM)
  if(ARG_TARGET)
    add_custom_target(${ARG_TARGET} DEPENDS ${outputs})
  endif()
endfunction()
