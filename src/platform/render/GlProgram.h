#pragma once
// Shader programs for both OpenGL 3.3 core and OpenGL ES 3.0: the sources are written once in
// the shared subset and get the version line of the running context.
#include <epoxy/gl.h>

#include <string>

#include "platform/render/ProgramBinaries.h"

namespace rc {

enum class GlApi { Core33, Es30 };

// The context's API, read from the current context.
GlApi currentGlApi();
const char* glApiName(GlApi api);

// The whole sources a program of these bodies is built from on `api`.
ProgramSources programSources(GlApi api, const char* vertexBody, const char* fragmentBody);

// Mesa keeps its compiler's built-in functions (4-5 MiB) until told it may let them go, and makes
// them again for the next compile (about 25M instructions): so once the first frame's programs
// are built, not after each.
void releaseShaderCompiler();

class GlProgram {
 public:
  GlProgram() = default;
  // Throws std::runtime_error with the compiler's log, naming `name`.
  GlProgram(GlApi api, const std::string& name, const char* vertexBody, const char* fragmentBody);
  ~GlProgram();
  GlProgram(GlProgram&& other) noexcept;
  GlProgram& operator=(GlProgram&& other) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint id() const { return id_; }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  void use() const { glUseProgram(id_); }

 private:
  GLuint id_ = 0;
};

}  // namespace rc
