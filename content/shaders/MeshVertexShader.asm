// Transforms a mesh vertex from model space to the screen, row vector times
// matrix at each step; every matrix comes row by row, one row a register.
// Passes the texture coordinate, the world-space normal and the vertex colour.
// The normal matrix follows the world matrix in the registers, so that the
// two can be written in one go.
vs_3_0
//! float4x4 g_transform_modelToWorld c0
//! float3x3 g_transform_normalToWorld c4
//! float4x4 g_transform_worldToView c7
//! float4x4 g_transform_viewToScreen c11

dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_color0 v3
dcl_position o0
dcl_texcoord0 o1.xy
dcl_texcoord1 o2.xyz
dcl_color0 o3

// World position: w = 1, so the translation row is added as it is.
mul r0, v0.x, c0
mad r0, v0.y, c1, r0
mad r0, v0.z, c2, r0
add r0, r0, c3

mul r1, r0.x, c7
mad r1, r0.y, c8, r1
mad r1, r0.z, c9, r1
mad r1, r0.w, c10, r1

mul r2, r1.x, c11
mad r2, r1.y, c12, r2
mad r2, r1.z, c13, r2
mad o0, r1.w, c14, r2

// The normal turns with the inverse transpose of the world matrix's upper
// 3x3, which keeps it upright on a stretched surface; the pixel shader
// normalises it, so its length does not matter.
mul r3.xyz, v1.x, c4
mad r3.xyz, v1.y, c5, r3
mad o2.xyz, v1.z, c6, r3

mov o1.xy, v2
mov o3, v3
