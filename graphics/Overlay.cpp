/*
 * Keeps the two overlay sprites in g_overlay from creation to destruction. CreateOverlaySprites
 * allocates them, PlaceOverlaySprites sets their screen rectangles from an aspect ratio, and
 * DrawOverlay blends them over whatever is already drawn. Both members are null before creation
 * and after destruction, and placing and drawing skip a null one.
 */
#include "graphics/Overlay.h"

#include "graphics/GraphicsContext.h"
#include "graphics/ScreenRect.h"

Overlay g_overlay;

namespace {

void Place(Sprite& sprite, const ScreenRect& rect)
{
    sprite.SetScreenRect(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

void CreateOverlaySprites(IDirect3DTexture9* logoTexture, IDirect3DTexture9* numbersTexture)
{
    // Widths count in screen heights, so that the logo is square on the back
    // buffer (full screen: the display's proportions, not the settings').
    g_overlay.logo = new Sprite;
    g_overlay.digit = new Sprite;
    // Placing skips null members, so both sprites must exist before this call.
    PlaceOverlaySprites(ScreenAspectRatio());

    g_overlay.logo->texture = logoTexture;
    g_overlay.digit->texture = numbersTexture;
    g_overlay.digit->textureRect[0] = kDigitTextureRect.left;
    g_overlay.digit->textureRect[1] = kDigitTextureRect.top;
    g_overlay.digit->textureRect[2] = kDigitTextureRect.width;
    g_overlay.digit->textureRect[3] = kDigitTextureRect.height;
}

void PlaceOverlaySprites(float aspectRatio)
{
    if (g_overlay.logo)
        Place(*g_overlay.logo, LogoScreenRect(aspectRatio));
    if (g_overlay.digit)
        Place(*g_overlay.digit, DigitScreenRect(aspectRatio));
}

void DrawOverlay()
{
    IDirect3DDevice9* device = g_graphics.device;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Source alpha weighs the sprite against the scene: at alpha 0.25 a pixel becomes one quarter
    // sprite and three quarters what was there.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    if (g_overlay.logo)
        g_overlay.logo->Draw();
    if (g_overlay.digit)
        g_overlay.digit->Draw();
}

void DestroyOverlaySprites()
{
    delete g_overlay.logo;
    // Null lets a second call, or a later draw, pass over the sprite.
    g_overlay.logo = nullptr;
    delete g_overlay.digit;
    g_overlay.digit = nullptr;
}
