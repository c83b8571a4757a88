// The PNG writer's code, compiled here: the web build has no Debian libstb to link.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
