/*
 * Compiles a vertex and a fragment stage and links them into one GL program, which the object owns
 * and deletes. Each failing step frees the GL objects made so far and hands the driver's log back
 * as text, so a failed build leaves nothing behind.
 */
#include "engine/platform/sdl/GlShader.hpp"

#include <vector>

namespace ts {
namespace {

GLuint compile(GLenum stage, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint length = 0;
    // The length GL reports includes the closing zero. At least one zeroed char is kept, so data()
    // is a valid C string even when the log is empty.
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text2(std::size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(s, GLsizei(text2.size()), nullptr, text2.data());
    log = text2.data();
    glDeleteShader(s);
    return 0;
}

} // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

std::string GlShader::withHeader(std::string_view body, bool gles, bool fragment) {
    // The version directive has to come before the rest of the source, so a body must not carry
    // its own.
    std::string s = gles ? "#version 300 es\n" : "#version 330 core\n";
    // Desktop GLSL takes precision qualifiers and ignores them; ES needs them in fragments.
    s += fragment ? "precision mediump float;\n" : "precision highp float;\n";
    s += body;
    return s;
}

bool GlShader::build(std::string_view label, std::string_view vertexBody, std::string_view fragmentBody, bool gles,
                     std::string& why) {
    std::string log;
    GLuint vs = compile(GL_VERTEX_SHADER, withHeader(vertexBody, gles, false), log);
    if (!vs) {
        why = std::string(label) + " vertex shader: " + log;
        return false;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, withHeader(fragmentBody, gles, true), log);
    if (!fs) {
        glDeleteShader(vs);
        why = std::string(label) + " fragment shader: " + log;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // A shader attached to a program is only marked by this call; GL frees it once the program
    // goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(p, sizeof text, nullptr, text);
        why = std::string(label) + " program: " + text;
        glDeleteProgram(p);
        return false;
    }
    // The old program is replaced only after a successful link, so a failed rebuild keeps the
    // earlier one usable.
    if (program_) glDeleteProgram(program_);
    program_ = p;
    return true;
}

} // namespace ts
