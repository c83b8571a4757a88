// GlShader: a linked GL program from a vertex and a fragment shader body.
//
// Bodies are written once for both GL flavours and get their header at build time: "#version
// 330 core" on desktop OpenGL, "#version 300 es" with precision lines on OpenGL ES. Bodies must
// stay within GLSL ES 3.00 (layout locations on inputs, `in`/`out`, no double, no geometry).
// Needs a current GL context from build() to destruction.
#pragma once

#include <epoxy/gl.h>
#include <string>
#include <string_view>

namespace ts {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // False with the compiler's or linker's message, naming `label`.
    bool build(std::string_view label, std::string_view vertexBody, std::string_view fragmentBody, bool gles, std::string& why);
    void use() const { glUseProgram(program_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    GLuint id() const { return program_; }

    // The full source of a stage for the context's flavour.
    static std::string withHeader(std::string_view body, bool gles, bool fragment);

private:
    GLuint program_ = 0;
};

} // namespace ts
