/*
 * Turns shader bodies into linked GL programs. Each body first gets the version line and
 * precisions of the API; then a kept binary is tried, and only when none loads are the shaders
 * compiled, linked and saved. A GlProgram owns one program name, with 0 for none, and needs a
 * current context both when it is built from sources and when it deletes its program.
 */
#include "platform/render/GlProgram.h"

#include "platform/render/ProgramBinaries.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace rc {
namespace {

// Precision lines are required by ES and accepted (and ignored) by desktop GLSL 3.30.
constexpr const char* kCommon =
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DShadow;\n";

// GLSL wants the version line first, so the bodies must not bring their own.
std::string header(GlApi api) {
  return std::string(api == GlApi::Es30 ? "#version 300 es\n" : "#version 330 core\n") + kCommon;
}

// The caller owns the shader returned; on failure it is deleted here before the throw.
GLuint compile(GLenum type, const std::string& source, const std::string& name) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error("shader " + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                             " does not compile: " + log.c_str());
  }
  return s;
}

}  // namespace

GlApi currentGlApi() { return epoxy_is_desktop_gl() ? GlApi::Core33 : GlApi::Es30; }

const char* glApiName(GlApi api) { return api == GlApi::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

ProgramSources programSources(GlApi api, const char* vertexBody, const char* fragmentBody) {
  return {header(api) + vertexBody, header(api) + fragmentBody};
}

GlProgram::GlProgram(GlApi api, const std::string& name, const char* vertexBody, const char* fragmentBody) {
  const auto [vertex, fragment] = programSources(api, vertexBody, fragmentBody);
  if ((id_ = loadProgramBinary(vertex, fragment))) return;
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex, name);
  GLuint fs = 0;
  // The vertex shader is a bare GL name that nothing else frees if the fragment shader fails.
  try {
    fs = compile(GL_FRAGMENT_SHADER, fragment, name);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  // Marked before the link, as GL heeds a hint for retrievable binaries only when linking.
  markProgramForBinary(id_);
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Detached, the shader objects (and the compiler's tree the driver keeps for each) go now,
  // not with the program.
  glDetachShader(id_, vs);
  glDetachShader(id_, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint len = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetProgramInfoLog(id_, len, nullptr, log.data());
    // A constructor that throws gets no destructor call, so the program is deleted by hand.
    glDeleteProgram(id_);
    id_ = 0;
    throw std::runtime_error("shader " + name + " does not link: " + log.c_str());
  }
  saveProgramBinary(id_, vertex, fragment);
}

void releaseShaderCompiler() {
  // Desktop GL has the call from 4.1 on.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility"))
    glReleaseShaderCompiler();
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

GlProgram::GlProgram(GlProgram&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

// The program held so far is deleted before the other's is taken over. Without the self check,
// assigning to itself would delete the program and keep its dead name.
GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    if (id_) glDeleteProgram(id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

}  // namespace rc
