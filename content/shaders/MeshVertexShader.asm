// Transforms a mesh vertex from model space to the screen, row vector times
// matrix at each step; every matrix comes row by row, one row a register.
// Passes the texture coordinate, the world-space normal and the vertex colour.
vs_3_0
//! float4x4 g_transform_modelToWorld c0
//! float4x4 g_transform_worldToView c4
//! float4x4 g_transform_viewToScreen c8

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

mul r1, r0.x, c4
mad r1, r0.y, c5, r1
mad r1, r0.z, c6, r1
mad r1, r0.w, c7, r1

mul r2, r1.x, c8
mad r2, r1.y, c9, r2
mad r2, r1.z, c10, r2
mad o0, r1.w, c11, r2

// The normal turns with the world matrix's upper 3x3 only; the pixel shader
// normalises it, which also undoes any uniform scale.
mul r3.xyz, v1.x, c0
mad r3.xyz, v1.y, c1, r3
mad o2.xyz, v1.z, c2, r3

mov o1.xy, v2
mov o3, v3
