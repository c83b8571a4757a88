# The page: tapstride.html (our shell), .js, .wasm and .data (the content and the two fonts),
# the manifest and the icon, all in the build's app/ folder, ready to serve.
set(web_fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set_target_properties(tapstride PROPERTIES SUFFIX ".html")
target_link_options(tapstride PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -O2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sMINIFY_HTML=0
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,addRunDependency,removeRunDependency
  -sEXPORTED_FUNCTIONS=_main,_tapstride_back,_tapstride_sync_saves
  "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set_property(TARGET tapstride APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/shell.html)
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set_property(TARGET tapstride APPEND PROPERTY LINK_DEPENDS ${web_content})
add_custom_command(TARGET tapstride POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/web/manifest.webmanifest
          ${PROJECT_SOURCE_DIR}/web/icon.svg $<TARGET_FILE_DIR:tapstride>)

# The game's sources share their heaviest headers: each library compiles them once.
foreach(lib tapstride_engine tapstride_game tapstride_app tapstride_sdl tapstride_web)
  target_precompile_headers(${lib} PRIVATE <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
                            <functional> <memory> <string> <string_view> <vector> <map> <sstream> <algorithm>)
endforeach()
