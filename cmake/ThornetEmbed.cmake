# Run as a script: writes a C++ source holding the bytes of INPUT as the array SYMBOL and
# its size as SYMBOL_SIZE_NAME, for the header HEADER.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "#include \"${HEADER}\"\n// Made at build time from ${INPUT}.\nconst uint8_t ${SYMBOL}[] = {\n${bytes}\n};\nconst size_t ${SIZE_SYMBOL} = ${size};\n")
