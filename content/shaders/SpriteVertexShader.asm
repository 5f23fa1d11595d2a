// Places the sprite quad on screen: the position, as a row vector with w = 1,
// times g_transform. The matrix comes row by row, one row a register, so the
// product is x * row 0 + y * row 1 + z * row 2 + row 3.
vs_3_0
//! float4x4 g_transform c0

dcl_position v0
dcl_texcoord0 v1
dcl_position o0
dcl_texcoord0 o1.xy

mul r0, v0.x, c0
mad r0, v0.y, c1, r0
mad r0, v0.z, c2, r0
add o0, r0, c3
mov o1.xy, v1
