# The game's own components: core/ race/ menus/ dialogs/ audio/ ads/, one library.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/core/*.cpp ${PROJECT_SOURCE_DIR}/race/*.cpp ${PROJECT_SOURCE_DIR}/menus/*.cpp
  ${PROJECT_SOURCE_DIR}/dialogs/*.cpp ${PROJECT_SOURCE_DIR}/audio/*.cpp ${PROJECT_SOURCE_DIR}/ads/*.cpp)
add_library(tapstride_game STATIC ${GAME_SOURCES})
target_link_libraries(tapstride_game PUBLIC tapstride_engine PRIVATE tapstride_warnings)
