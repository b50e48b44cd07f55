#pragma once
// GLSL bodies of the 3D passes; GlProgram adds the version line.
namespace rc::shaders {

// Per instance: model matrix (locations 2-5), colour (6) and 1/size^2 (7), which turns the
// model's upper 3x3 into the normal matrix without inverting anything. uDepthBias pushes a draw
// back by that much window depth (the ground: see SceneRenderer::groundBias).
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec3 iInvSize2;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uDepthBias;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
out vec4 vLight;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(model) * (aNormal * iInvSize2);
  vColor = iColor;
  vLight = uLightViewProj * world;
  gl_Position = uViewProj * world;
  gl_Position.z += 2.0 * uDepthBias * gl_Position.w;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
in vec4 vLight;
uniform vec3 uEye;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowStrength;
layout(location = 0) out vec4 oColor;

float sunVisibility(vec3 n) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Steeper surfaces need more bias. The map compares with linear filtering, so each tap is a
  // 2x2 filter; four of them half a texel apart soften the edge further.
  float slope = clamp(1.0 - dot(n, uSunDirection), 0.0, 1.0);
  float ref = p.z - (0.0008 + 0.0025 * slope);
  float lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, ref)) +
                      texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, ref)) +
                      texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, ref)) +
                      texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, ref)));
  // Fade out toward the edge of the shadowed area instead of ending in a line.
  vec2 edge = min(p.xy, 1.0 - p.xy);
  float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
  return mix(1.0, lit, fade * uShadowStrength);
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float direct = max(dot(n, uSunDirection), 0.0);
  if (direct > 0.0) direct *= sunVisibility(n);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 color = vColor.rgb * (ambient + uSunColor * direct);
  float fog = clamp((distance(vWorld, uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  oColor = vec4(mix(color, uFogColor, fog * fog), vColor.a);
}
)";

// The shadow pass. Its fragment inputs are the shapes' (vec3, vec4, vec3, vec4, all read), and
// its depth bias is made here rather than by glPolygonOffset, so a software rasteriser sets its
// triangles up with the shapes' own setup instead of building one more. uKeep is 0: it only
// keeps the inputs from being optimised away. The bias is glPolygonOffset's: uSlopeFactor times
// the triangle's steepest depth slope, plus uUnits. The depth comes from vLight, not from
// gl_FragCoord, which the rasteriser would set up as one more input.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
out vec4 vLight;
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vNormal = aNormal;
  vColor = iModel0;
  vWorld = aPosition;
  gl_Position = uLightViewProj * world;
  vLight = gl_Position;
}
)";

inline constexpr const char* kDepthFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
in vec4 vLight;
uniform float uSlopeFactor;
uniform float uUnits;
uniform float uKeep;
void main() {
  float z = vLight.z / vLight.w * 0.5 + 0.5;
  float slope = max(abs(dFdx(z)), abs(dFdy(z)));
  gl_FragDepth = z + (uSlopeFactor * slope + uUnits);
  if (uKeep != 0.0) gl_FragDepth += dot(vNormal, vWorld) + dot(vColor, vLight);
}
)";

}  // namespace rc::shaders
