// Lights a mesh: texture x vertex colour x material colour x (ambient +
// directional colour x diffuse), opaque. g_light_direction_dir is the way the
// light travels, not necessarily of unit length, so the diffuse term is
// saturate(dot(n, -normalize(dir))).
ps_3_0
//! float4 g_light_ambient c0
//! float4 g_light_direction_color c1
//! float3 g_light_direction_dir c2
//! float3 g_color_perMaterial c3 = 1, 1, 1
//! sampler2D g_diffuse_sampler s0

dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_color0 v2
def c4, 1, 0, 0, 0
dcl_2d s0

texld r0, v0, s0
mul r0.xyz, r0, v2
mul r0.xyz, r0, c3

nrm r1.xyz, v1
nrm r2.xyz, c2
dp3_sat r1.w, r1, -r2

mov r3, c1
mad r3.xyz, r3, r1.w, c0
mul r0.xyz, r0, r3
mov r0.w, c4.x
mov oC0, r0
