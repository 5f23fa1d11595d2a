// Shows the region g_textureRect (left u, top v, width, height) of the
// sprite's texture over the whole quad, keeping the texture's alpha for the
// overlay's blending.
ps_3_0
//! float4 g_textureRect c0
//! sampler2D g_color_sampler s0

dcl_texcoord0 v0.xy
dcl_2d s0

mad r0.xy, v0, c0.zw, c0.xy
texld r0, r0, s0
mov oC0, r0
