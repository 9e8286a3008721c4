# The game's application key identifies it to the platform and enters the check of its web
# links: exactly 31 lower-case letters and digits. A malformed key stops the configure step.
# Also a script: cmake -DKEY=... -P ThornetApplicationKey.cmake checks one key.
function(thornet_check_application_key key)
  string(LENGTH "${key}" length)
  if(NOT key MATCHES "^[a-z0-9]+$" OR NOT length EQUAL 31)
    message(FATAL_ERROR
      "THORNET_APPLICATION_KEY must be 31 lower-case letters and digits, not \"${key}\"")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  thornet_check_application_key("${KEY}")
endif()
