# The game's own components: core/ race/ menus/ dialogs/ audio/ ads/, one library.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/core/*.cpp ${PROJECT_SOURCE_DIR}/race/*.cpp ${PROJECT_SOURCE_DIR}/menus/*.cpp
  ${PROJECT_SOURCE_DIR}/dialogs/*.cpp ${PROJECT_SOURCE_DIR}/audio/*.cpp ${PROJECT_SOURCE_DIR}/ads/*.cpp)
add_library(tapstride_game STATIC ${GAME_SOURCES})
target_link_libraries(tapstride_game PUBLIC tapstride_engine PRIVATE tapstride_warnings)

# The texts' limits, from the file the content tools read (content/text_limits.json), as the
# header core/TextLimits.hpp; CMake configures again when the file changes.
set(TEXT_LIMITS_FILE ${PROJECT_SOURCE_DIR}/content/text_limits.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TEXT_LIMITS_FILE})
file(READ ${TEXT_LIMITS_FILE} text_limits LIMIT 4096)
foreach(key objectiveCharacters secondaryObjectives playerNameCharacters)
  string(JSON value ERROR_VARIABLE why GET "${text_limits}" ${key})
  if(why OR NOT value MATCHES "^[1-9][0-9]?[0-9]?[0-9]?$")
    message(FATAL_ERROR "${TEXT_LIMITS_FILE}: ${key}: expected a whole number from 1 to 9999")
  endif()
  set(TEXT_LIMIT_${key} ${value})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/core/TextLimits.hpp.in ${PROJECT_BINARY_DIR}/generated/core/TextLimits.hpp @ONLY)
target_include_directories(tapstride_game PUBLIC ${PROJECT_BINARY_DIR}/generated)
