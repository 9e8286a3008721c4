# The content build steps: every file the game reads that a tool of tools/ makes (media
# packs, sounds, bitmap fonts) is made by one of these functions into the build tree.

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


# Where the 56 x 56 loading image is drawn, for the application to build it in; depend on
# the target thornet_loading_image (content/README.md).
set(THORNET_LOADING_IMAGE ${CMAKE_BINARY_DIR}/content/loading_image/quor_loading.png)

# thornet_content_pack(TARGET name OUTPUT file.tvp PREFIX prefix
#                      [FILES file...] [IMAGES recipe... [SCALE s] [SHEET file.png]]
#                      [SOUNDS description...] [FONTS entry...] [META text])
# Makes one media pack in one step: FILES are copied as they are, the images of the IMAGES
# recipes are drawn (at SCALE, 1 by default; SHEET also writes their contact sheet), every
# SOUNDS description "<entry>.txt" becomes the entry <entry> through soundgen, every FONTS
# entry "name,font.ttf,size[,bold]" becomes name.fnt and its pages through fontgen, and META
# becomes the entry tvp.meta; then everything is packed as PREFIX/<entry>. The pack is
# made again when any of its sources or tools change.
function(thornet_content_pack)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT;PREFIX;SCALE;SHEET;META"
    "FILES;IMAGES;SOUNDS;FONTS" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_OUTPUT OR NOT ARG_PREFIX)
    message(FATAL_ERROR "thornet_content_pack needs TARGET, OUTPUT and PREFIX")
  endif()
  if(NOT ARG_SCALE)
    set(ARG_SCALE 1)
  endif()
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/stage/${ARG_TARGET})
  set(commands COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
               COMMAND ${CMAKE_COMMAND} -E make_directory ${stage})
  set(depends tvp ${ARG_FILES} ${ARG_IMAGES} ${ARG_SOUNDS})
  set(outputs ${ARG_OUTPUT})
  if(ARG_FILES)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${ARG_FILES} ${stage}/)
  endif()
  if(ARG_IMAGES)
    set(sheet)
    if(ARG_SHEET)
      set(sheet --sheet ${ARG_SHEET})
      list(APPEND outputs ${ARG_SHEET})
    endif()
    list(APPEND commands COMMAND $<TARGET_FILE:imagegen> --out ${stage} --scale ${ARG_SCALE}
      ${sheet} ${ARG_IMAGES})
    list(APPEND depends imagegen)
    # Recipes include others beside them and the shared pieces of content/shared; a change
    # to any of them remakes the pack.
    file(GLOB recipe_parts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/shared/*.txt)
    list(APPEND depends ${recipe_parts})
    foreach(recipe IN LISTS ARG_IMAGES)
      get_filename_component(recipe_dir ${recipe} DIRECTORY)
      file(GLOB recipe_parts CONFIGURE_DEPENDS ${recipe_dir}/*.txt)
      list(APPEND depends ${recipe_parts})
    endforeach()
  endif()
  foreach(desc IN LISTS ARG_SOUNDS)
    get_filename_component(entry ${desc} NAME)
    string(REGEX REPLACE "\\.txt$" "" entry ${entry})
    list(APPEND commands COMMAND $<TARGET_FILE:soundgen> ${desc} ${stage}/${entry})
    list(APPEND depends soundgen)
  endforeach()
  foreach(entry IN LISTS ARG_FONTS)
    string(REPLACE "," ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 font)
    list(GET parts 2 size)
    if(NOT IS_ABSOLUTE ${font})
      set(font ${THORNET_FONT_DIR}/${font})
    endif()
    set(bold)
    list(LENGTH parts count)
    if(count GREATER 3)
      set(bold --bold)
    endif()
    list(APPEND commands COMMAND $<TARGET_FILE:fontgen> --font ${font} --size ${size}
      --out ${stage} --name ${name} ${bold})
    list(APPEND depends fontgen ${font})
  endforeach()
  if(ARG_META)
    set(meta ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}.meta)
    file(CONFIGURE OUTPUT ${meta} CONTENT "${ARG_META}\n")
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${meta} ${stage}/tvp.meta)
    list(APPEND depends ${meta})
  endif()
  list(APPEND commands COMMAND $<TARGET_FILE:tvp> create ${ARG_OUTPUT} ${stage} ${ARG_PREFIX})
  list(REMOVE_DUPLICATES depends)
  add_custom_command(OUTPUT ${outputs} ${commands}
    DEPENDS ${depends}
    COMMENT "Making content pack ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
endfunction()

# thornet_language_pack(TARGET name OUTPUT file.tvp SOURCE text.txt [REFERENCE text.txt])
# A language pack from its UTF-8 source through langpack, which refuses a source with a
# broken header, numbering or placeholder.
function(thornet_language_pack)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT;SOURCE;REFERENCE" "" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_OUTPUT OR NOT ARG_SOURCE)
    message(FATAL_ERROR "thornet_language_pack needs TARGET, OUTPUT and SOURCE")
  endif()
  set(reference)
  if(ARG_REFERENCE)
    set(reference --reference ${ARG_REFERENCE})
  endif()
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND $<TARGET_FILE:langpack> ${ARG_SOURCE} ${ARG_OUTPUT} ${reference}
    DEPENDS langpack ${ARG_SOURCE} ${ARG_REFERENCE}
    COMMENT "Making language pack ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
