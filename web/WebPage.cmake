# The linker writes tapstride.js, .wasm and .data (the content and the two fonts) into the build's
# app/ folder; web/make_page.py then makes the served page beside them: the three under names
# that carry their content's hash, the page and the test page from our shell, the offline worker,
# the manifest and the icon, gzip copies, and site.json, the list of what web/serve.py may send.
set(web_fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set_target_properties(tapstride PROPERTIES SUFFIX ".js")
target_link_options(tapstride PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -O2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,addRunDependency,removeRunDependency
  -sEXPORTED_FUNCTIONS=_main,_tapstride_back,_tapstride_sync_saves,_tapstride_typed,_tapstride_entry_key
  "SHELL:--preload-file ${CMAKE_CURRENT_BINARY_DIR}/content@/content"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# The .data file carries the content as web/pack_content.py packs it (JSON without its spaces,
# the tools' inputs left out): packed before the link, and a change to it links again.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/content.stamp
  COMMAND python3 ${PROJECT_SOURCE_DIR}/web/pack_content.py ${PROJECT_SOURCE_DIR}/content ${CMAKE_CURRENT_BINARY_DIR}/content
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/content.stamp
  DEPENDS ${web_content} ${PROJECT_SOURCE_DIR}/web/pack_content.py
  COMMENT "Packing the page's content")
add_custom_target(tapstride_content DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/content.stamp)
add_dependencies(tapstride tapstride_content)
set_property(TARGET tapstride APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/content.stamp)
# The page's side of the platform comes in as a JavaScript library: a change to it links again.
set_property(TARGET tapstride APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/engine/platform/web/WebPlatform.js)
set(web_page_parts shell.html test-hooks.js service-worker.js manifest.webmanifest icon.svg make_page.py)
list(TRANSFORM web_page_parts PREPEND ${PROJECT_SOURCE_DIR}/web/)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/site.json
  COMMAND python3 ${PROJECT_SOURCE_DIR}/web/make_page.py ${CMAKE_CURRENT_BINARY_DIR}
          --shell ${PROJECT_SOURCE_DIR}/web/shell.html --hooks ${PROJECT_SOURCE_DIR}/web/test-hooks.js
          --worker ${PROJECT_SOURCE_DIR}/web/service-worker.js
          --manifest ${PROJECT_SOURCE_DIR}/web/manifest.webmanifest --icon ${PROJECT_SOURCE_DIR}/web/icon.svg
  DEPENDS tapstride ${web_page_parts}
  COMMENT "Making the served page")
add_custom_target(tapstride_page ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/site.json)
