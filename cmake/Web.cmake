# The web build's libraries, under the names the native build finds them by. SDL2, SDL2_ttf,
# freetype, Bullet and SQLite come from scripts/install-web-deps (built with emcmake
# into TAPSTRIDE_WEB_PREFIX); the header-only ones are Debian's own headers, reached through a
# folder of links so that no other host header comes into the compile.
set(TAPSTRIDE_WEB_PREFIX "$ENV{HOME}/.cache/tapstride-web/prefix" CACHE PATH "Where install-web-deps put the web libraries")
if(NOT EXISTS "${TAPSTRIDE_WEB_PREFIX}/.sqlite3.stamp")
  message(FATAL_ERROR "No web libraries in ${TAPSTRIDE_WEB_PREFIX}: run scripts/install-web-deps first")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${TAPSTRIDE_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${TAPSTRIDE_WEB_PREFIX}")

# Exceptions stay on (the loaders report faults by them); <coroutine> and the GL loader's
# one call come from the compat folder.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/engine/platform/web/compat)

set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir nlohmann CLI glm stb)
  if(NOT EXISTS ${host_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
  endif()
endforeach()
foreach(name nlohmann_json::nlohmann_json CLI11::CLI11 glm::glm)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} SYSTEM INTERFACE ${host_headers})
endforeach()
add_library(stb INTERFACE)
target_include_directories(stb SYSTEM INTERFACE ${host_headers}/stb)

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${TAPSTRIDE_WEB_PREFIX}/lib/libsqlite3.a
                      INTERFACE_INCLUDE_DIRECTORIES ${TAPSTRIDE_WEB_PREFIX}/include)
set(BULLET_INCLUDE_DIRS ${TAPSTRIDE_WEB_PREFIX}/include/bullet)
set(BULLET_COLLISION_LIBRARY ${TAPSTRIDE_WEB_PREFIX}/lib/libBulletCollision.a)
set(BULLET_MATH_LIBRARY ${TAPSTRIDE_WEB_PREFIX}/lib/libLinearMath.a)

find_package(SDL2 CONFIG REQUIRED)
find_package(freetype CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
  target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE SDL2_ttf::SDL2_ttf-static)
endif()
# WebGL 2 through OpenGL ES 3.0: no loader library.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
# Debian's emscripten runs its JS tools with Debian's node modules (acorn), which a node from
# elsewhere does not look for by itself.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
