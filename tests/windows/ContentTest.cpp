// The shipped textures and the cat as a real device sees them: loaded by D3DX
// and drawn with the mesh shaders. The device is made here, on its own
// window, as start-up would make it, so that these tests depend on the
// content, the program's mesh vertex layout (Mesh.h, which MeshTest checks)
// and the platform alone. The pictures are saved under the build folder
// (content-preview/) to be looked at.
#include "formats/MeshFormat.h"
#include "graphics/Mesh.h"
#include "graphics/SafeRelease.h"
#include "testsupport/TestDevice.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"

#include <d3d9.h>
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The window, the device's back buffer, the aspect ratio and the indexing of read-back pixels all
// use this one size, so a pixel sits at row * kWidth + x everywhere below.
constexpr UINT kWidth = 640, kHeight = 480;

std::vector<uint8_t> RepositoryBytes(const std::string& relative)
{
    // The copy goes by the string's length, so zero bytes inside a binary file are kept and do not
    // end it.
    const std::string bytes = ReadRepositoryFile(relative);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    // The larger side decides the count, because the smaller one stays at 1 once it gets there.
    // For 512 x 64 the side halves nine times, 512 to 1, which gives 10 levels; 256 x 256 gives 9.
    uint32_t count = 1;
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++count;
    return count;
}

// A .mesh file read whole, as the device buffers will hold it.
struct MeshOnDevice {
    std::vector<MeshFileVertex> fileVertices;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    UINT vertexCount = 0, triangleCount = 0;

    // The struct owns one reference to each buffer. A Load that stops halfway can simply return,
    // as whatever was created by then is released here. In the tests these objects are locals, so
    // they go before TearDown releases the device.
    ~MeshOnDevice()
    {
        SafeRelease(vertices);
        SafeRelease(indices);
    }

    bool Load(IDirect3DDevice9* device, const std::string& relative)
    {
        const std::vector<uint8_t> file = RepositoryBytes(relative);
        // The check has to come before anything is read: the two counts in the header size every
        // copy below, and nothing later compares them with the length of the file.
        const std::string problem = CheckMeshImage(file.data(), file.size());
        EXPECT_EQ(problem, "") << relative;
        if (!problem.empty())
            return false;
        int32_t counts[2];
        std::memcpy(counts, file.data(), sizeof counts);
        vertexCount = UINT(counts[0]);
        triangleCount = UINT(counts[1]);
        fileVertices.resize(vertexCount);
        // The vertices follow the header at 48 bytes each. They are kept in the file's form
        // because the tests project their positions and look at their float colours, and the
        // device buffer is write-only.
        std::memcpy(fileVertices.data(), file.data() + kMeshHeaderBytes, 48 * vertexCount);

        // A vertex takes 36 bytes on the device, 32 copied unchanged and 4 of packed colour. A
        // triangle takes 12 bytes, three 32-bit indices.
        if (FAILED(device->CreateVertexBuffer(36 * vertexCount, D3DUSAGE_WRITEONLY, 0,
                                              D3DPOOL_DEFAULT, &vertices, nullptr)) ||
            FAILED(device->CreateIndexBuffer(12 * triangleCount, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32,
                                             D3DPOOL_DEFAULT, &indices, nullptr)))
            return false;
        void* memory = nullptr;
        if (FAILED(vertices->Lock(0, 0, &memory, 0)))
            return false;
        MeshVertex* out = static_cast<MeshVertex*>(memory);
        for (UINT i = 0; i < vertexCount; ++i) {
            const MeshFileVertex& v = fileVertices[i];
            // This copies more than the position: the 32 bytes run on into the fields after it, so
            // both vertex structs must begin with the same 32 bytes in the same order. Only the
            // colour differs, floats in the file and one packed value on the device.
            std::memcpy(out[i].position, v.position, 32);
            out[i].color = PackMeshColor(v.color[0], v.color[1], v.color[2]);
        }
        vertices->Unlock();
        if (FAILED(indices->Lock(0, 0, &memory, 0)))
            return false;
        // The indices come straight after the last vertex; with 100 vertices they begin 4800 bytes
        // past the header. They are already 32-bit, so they are copied without conversion.
        std::memcpy(memory, file.data() + kMeshHeaderBytes + 48 * vertexCount, 12 * triangleCount);
        indices->Unlock();
        return true;
    }
};

// The mesh shaders with their constant tables, and the textures they sample.
struct MeshShaders {
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    ID3DXConstantTable* vertexConstants = nullptr;
    ID3DXConstantTable* pixelConstants = nullptr;
    UINT samplerIndex = 0;

    ~MeshShaders()
    {
        SafeRelease(vertexShader);
        SafeRelease(pixelShader);
        SafeRelease(vertexConstants);
        SafeRelease(pixelConstants);
    }

    bool Load(IDirect3DDevice9* device)
    {
        const std::vector<uint8_t> vs = RepositoryBytes("data/MeshVertexShader.shd");
        const std::vector<uint8_t> ps = RepositoryBytes("data/MeshFragmentShader.shd");
        if (vs.empty() || ps.empty())
            return false;
        // No length is passed with the code. Direct3D and D3DX read tokens until the end token,
        // which is why empty files are turned away first. The constant tables are read from the
        // same bytes, so the shaders must be compiled with that information left in.
        const DWORD* vsCode = reinterpret_cast<const DWORD*>(vs.data());
        const DWORD* psCode = reinterpret_cast<const DWORD*>(ps.data());
        if (FAILED(device->CreateVertexShader(vsCode, &vertexShader)) ||
            FAILED(device->CreatePixelShader(psCode, &pixelShader)) ||
            FAILED(D3DXGetShaderConstantTable(vsCode, &vertexConstants)) ||
            FAILED(D3DXGetShaderConstantTable(psCode, &pixelConstants)))
            return false;
        // The texture register is taken from the compiled shader by the sampler's name and handed
        // to Draw, so the shader may move its sampler without a change here.
        const D3DXHANDLE sampler = pixelConstants->GetConstantByName(nullptr, "g_diffuse_sampler");
        if (!sampler)
            return false;
        samplerIndex = pixelConstants->GetSamplerIndex(sampler);
        return true;
    }
};

// Each test gets its own window and device. A picture is made in a fixed order: BeginFrame, then
// SetSceneConstants and Draw for each object, then EndFrame, which gives back the pixels to check.
class ContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, but GoogleTest still calls
        // TearDown, which releases what was made.
        direct3D_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3D_, nullptr);
        ASSERT_EQ(CreateBareDevice(direct3D_, window_.Handle(), kWidth, kHeight, DepthBuffer::D16,
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &device_),
                  D3D_OK);
    }

    void TearDown() override
    {
        // The device goes while its window still exists, because window_ is a member and is
        // destroyed only after TearDown.
        SafeRelease(device_);
        SafeRelease(direct3D_);
    }

    IDirect3DTexture9* LoadTexture(const std::string& relative)
    {
        IDirect3DTexture9* texture = nullptr;
        // D3DX picks the size, format and level count from the file and puts the texture in the
        // managed pool, so its levels can be locked and read. The caller owns the returned
        // reference; after a failure the test is already marked as failed and the result is null.
        EXPECT_EQ(D3DXCreateTextureFromFileA(device_, RepositoryPath(relative).c_str(), &texture),
                  D3D_OK)
            << relative;
        return texture;
    }

    // The camera, projection and lights of the scene, with the eye at `eye`.
    void SetSceneConstants(const MeshShaders& shaders, D3DXVECTOR3 eye, D3DXVECTOR3 offset)
    {
        D3DXMATRIX world, view, projection;
        D3DXMatrixTranslation(&world, offset.x, offset.y, offset.z);
        const D3DXVECTOR3 origin(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &origin, &up);
        // A vertical field of view of 60 degrees, in radians. Project repeats these numbers and
        // the look-at values, and both places must change together, or the expected positions no
        // longer match the picture.
        D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, float(kWidth) / kHeight, 0.1f, 100.0f);
        // Only moved: the normals turn with the identity.
        const float normalToWorld[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // The values go straight into the device's constant registers and stay until they are
        // overwritten. An object at another offset therefore needs this method called again before
        // its Draw.
        shaders.vertexConstants->SetFloatArray(device_, "g_transform_modelToWorld", world, 16);
        shaders.vertexConstants->SetFloatArray(device_, "g_transform_normalToWorld", normalToWorld,
                                               9);
        shaders.vertexConstants->SetFloatArray(device_, "g_transform_worldToView", view, 16);
        shaders.vertexConstants->SetFloatArray(device_, "g_transform_viewToScreen", projection, 16);
        const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, color[4] = {0.8f, 0.8f, 0.8f, 1};
        const float direction[3] = {1, -1, 1}, white[3] = {1, 1, 1};
        shaders.pixelConstants->SetFloatArray(device_, "g_light_ambient", ambient, 4);
        shaders.pixelConstants->SetFloatArray(device_, "g_light_direction_color", color, 4);
        shaders.pixelConstants->SetFloatArray(device_, "g_light_direction_dir", direction, 3);
        shaders.pixelConstants->SetFloatArray(device_, "g_color_perMaterial", white, 3);
    }

    void Draw(const MeshOnDevice& mesh, const MeshShaders& shaders, IDirect3DTexture9* texture)
    {
        // Every binding is set again on each call, so different meshes and textures can follow one
        // another in a frame. Only the vertex declaration comes from BeginFrame.
        device_->SetVertexShader(shaders.vertexShader);
        device_->SetPixelShader(shaders.pixelShader);
        device_->SetTexture(shaders.samplerIndex, texture);
        // The stride must equal the 36 bytes per vertex that MeshOnDevice::Load writes.
        device_->SetStreamSource(0, mesh.vertices, 0, 36);
        device_->SetIndices(mesh.indices);
        device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, mesh.vertexCount, 0,
                                      mesh.triangleCount);
    }

    // Makes the declaration and sets the states that start-up and the
    // opaque pass set, and begins a frame cleared to black.
    bool BeginFrame()
    {
        // The declaration is held in the fixture until EndFrame releases it, so each BeginFrame
        // needs its EndFrame before the next one.
        if (FAILED(device_->CreateVertexDeclaration(kMeshVertexElements, &declaration_)))
            return false;
        device_->SetVertexDeclaration(declaration_);
        // Draw binds the texture to whichever register the shader names, so the filters are set on
        // the first eight samplers and not on one fixed number.
        for (DWORD sampler = 0; sampler < 8; ++sampler) {
            device_->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        }
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        // Depth is cleared to 1, the farthest value, so that the first surface drawn at a pixel
        // passes the less-or-equal test. Black is what Lit later takes as nothing drawn.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f,
                       0);
        return SUCCEEDED(device_->BeginScene());
    }

    // Ends the frame, saves the picture as content-preview/<name>.png under
    // the build folder, and returns its pixels.
    std::vector<D3DCOLOR> EndFrame(const std::string& name)
    {
        // The scene has to be ended before the back buffer is copied. The frame is never
        // presented; the pixels are read from the back buffer itself.
        device_->EndScene();
        SafeRelease(declaration_);
        std::vector<D3DCOLOR> pixels;
        IDirect3DSurface9* copy = CopyBackBuffer(device_);
        // Without a copy the result stays empty. The tests compare its size with kWidth * kHeight
        // before they index it, so they stop there.
        if (copy) {
            pixels = ReadSurface(copy).pixels;
            const std::string folder = std::string(MYGAME_BINARY_DIR) + "/content-preview";
            // D3DX does not create folders when it saves, so this must come first; a folder that
            // already exists is no error. The result of the save is not checked, as no test
            // depends on the picture file.
            std::filesystem::create_directories(folder);
            D3DXSaveSurfaceToFileA((folder + "/" + name + ".png").c_str(), D3DXIFF_PNG, copy,
                                   nullptr, nullptr);
        }
        SafeRelease(copy);
        return pixels;
    }

    TestWindow window_{kWidth, kHeight};
    IDirect3D9* direct3D_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
};

bool Lit(D3DCOLOR pixel)
{
    // Alpha is ignored, and one channel above 8 is enough: 0xFF080808 counts as dark, 0xFF090000
    // as lit.
    return ((pixel >> 16) & 0xFF) > 8 || ((pixel >> 8) & 0xFF) > 8 || (pixel & 0xFF) > 8;
}

// The screen position of a model-space point, through the scene's matrices.
D3DXVECTOR2 Project(const float* position, D3DXVECTOR3 eye, D3DXVECTOR3 offset)
{
    D3DXMATRIX view, projection, both;
    const D3DXVECTOR3 origin(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &origin, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, float(kWidth) / kHeight, 0.1f, 100.0f);
    // Direct3D multiplies row vectors from the left, so the view comes first and the projection
    // second.
    D3DXMatrixMultiply(&both, &view, &projection);
    // The world matrix in SetSceneConstants is only a translation, so adding the offset does the
    // same.
    const D3DXVECTOR3 world(position[0] + offset.x, position[1] + offset.y, position[2] + offset.z);
    D3DXVECTOR3 screen;
    // TransformCoord also divides by w, which leaves x and y between -1 and 1 for points on the
    // screen.
    D3DXVec3TransformCoord(&screen, &world, &both);
    // The y axis is turned over, because rows count downwards. With the eye at z = -10, the origin
    // lands at (320, 240), and the same point moved by 3 along x lands at about x = 445.
    return D3DXVECTOR2((screen.x + 1) * 0.5f * kWidth, (1 - screen.y) * 0.5f * kHeight);
}

// Runs of lit pixels along one row between two columns.
std::vector<std::pair<int, int>> LitRuns(const std::vector<D3DCOLOR>& pixels, int row, int from,
                                         int to)
{
    std::vector<std::pair<int, int>> runs;
    // Both columns are included and are clamped to the picture, but the row is not, so the caller
    // must pass one from 0 to kHeight - 1.
    for (int x = std::max(from, 0); x <= std::min(to, int(kWidth) - 1); ++x) {
        if (!Lit(pixels[size_t(row) * kWidth + x]))
            continue;
        // A lit pixel next to the last run extends it, and any other starts a new one. Lit columns
        // 3, 4, 5 and 9 give {3, 5} and {9, 9}; a dark row gives an empty list.
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

}  // namespace

TEST_F(ContentTest, EveryShippedTextureLoadsWithItsWholeMipChainAsA8R8G8B8)
{
    const struct {
        const char* file;
        UINT width, height;
    } textures[] = {
        {"data/wood.dds", 256, 256}, {"data/stone.dds", 512, 512},  {"data/fur.dds", 256, 256},
        {"data/logo.dds", 256, 256}, {"data/numbers.dds", 512, 64},
    };
    for (const auto& t : textures) {
        SCOPED_TRACE(t.file);
        IDirect3DTexture9* texture = LoadTexture(t.file);
        ASSERT_NE(texture, nullptr);
        const DWORD levels = texture->GetLevelCount();
        EXPECT_EQ(levels, FullMipCount(t.width, t.height));

        // Each level as large as it should be, and holding the file's own
        // texels: D3DX took the chain from the file instead of making one.
        const std::vector<uint8_t> file = RepositoryBytes(t.file);
        // The texels begin after the 4-byte DDS magic and the 124-byte header. This holds for
        // files without the extended DX10 header.
        size_t offset = 128;
        for (DWORD level = 0; level < levels; ++level) {
            D3DSURFACE_DESC description = {};
            ASSERT_EQ(texture->GetLevelDesc(level, &description), D3D_OK);
            // The shorter side reaches 1 first and must stay there: level 7 of the 512 x 64
            // texture is 4 x 1, although 64 >> 7 is 0.
            EXPECT_EQ(description.Width, std::max(1u, t.width >> level)) << "level " << level;
            EXPECT_EQ(description.Height, std::max(1u, t.height >> level)) << "level " << level;
            EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8) << "level " << level;
            D3DLOCKED_RECT locked = {};
            ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            const size_t rowBytes = 4 * description.Width;
            // A file too short for this level counts as a difference, and the comparison below
            // then never reads past its end.
            bool same = offset + rowBytes * description.Height <= file.size();
            // Rows are compared one at a time because the pitch of a locked level may be larger
            // than its row, while the file stores the rows without gaps.
            for (UINT y = 0; same && y < description.Height; ++y)
                same = std::memcmp(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                                   file.data() + offset + y * rowBytes, rowBytes) == 0;
            texture->UnlockRect(level);
            EXPECT_TRUE(same) << "level " << level << " differs from the file";
            // The levels lie one after another in the file. For 256 x 256, level 0 takes 262144
            // bytes, so level 1 starts at 262272.
            offset += rowBytes * description.Height;
        }
        texture->Release();
    }
}

TEST_F(ContentTest, TheCatDrawnWithTheMeshShadersIsAsTallAsItsMeshAndShowsBothEars)
{
    MeshShaders shaders;
    ASSERT_TRUE(shaders.Load(device_)) << "the mesh shaders in data/";
    MeshOnDevice cat;
    ASSERT_TRUE(cat.Load(device_, "data/cat.mesh"));
    IDirect3DTexture9* fur = LoadTexture("data/fur.dds");
    ASSERT_NE(fur, nullptr);

    // The view of the scene, closer, so that the cat fills more pixels.
    const D3DXVECTOR3 eye(0, 0, -6), atOrigin(0, 0, 0);
    ASSERT_TRUE(BeginFrame());
    SetSceneConstants(shaders, eye, atOrigin);
    Draw(cat, shaders, fur);
    const std::vector<D3DCOLOR> pixels = EndFrame("cat");
    fur->Release();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);

    // Where the mesh says the cat must be on screen.
    float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f, eyesX = 0;
    int eyeVertices = 0;
    for (const MeshFileVertex& v : cat.fileVertices) {
        const D3DXVECTOR2 p = Project(v.position, eye, atOrigin);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        // Vertices with little red in their colour mark the eyes. Their mean x gives the column
        // around which the ears are looked for, wherever the head is on the body.
        if (v.color[0] < 0.2f) {
            eyesX += p.x;
            ++eyeVertices;
        }
    }
    ASSERT_GT(eyeVertices, 0);
    eyesX /= eyeVertices;

    // These start outside the picture, too. If no pixel is lit, litBottom stays -1 and the
    // assertion after the loop reports it.
    int litTop = kHeight, litBottom = -1, litLeft = kWidth, litRight = -1;
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x)
            if (Lit(pixels[size_t(y) * kWidth + x])) {
                litTop = std::min(litTop, y);
                litBottom = std::max(litBottom, y);
                litLeft = std::min(litLeft, x);
                litRight = std::max(litRight, x);
            }
    ASSERT_GE(litBottom, 0) << "nothing drawn: culled, or not reaching the screen";
    // The projected limits are fractions and the lit ones whole pixels, and thin tips may cover no
    // pixel centre, so two pixels of difference are allowed.
    EXPECT_NEAR(litTop, top, 2.0);
    EXPECT_NEAR(litBottom, bottom, 2.0);
    EXPECT_NEAR(litLeft, left, 2.0);
    EXPECT_NEAR(litRight, right, 2.0);
    EXPECT_GT(litBottom - litTop, 120) << "the cat's height in pixels";

    // A little below the top, over the head, two ears with a gap between.
    const int headHalfWidth = int(0.22f * (bottom - top));
    const auto runs =
        LitRuns(pixels, litTop + 6, int(eyesX) - headHalfWidth, int(eyesX) + headHalfWidth);
    ASSERT_EQ(runs.size(), 2u) << "ears at row " << litTop + 6;
    // Each ear must keep to its own side of the eyes. With the eyes at column 320, the left one
    // ends by 316 and the right one starts at 324 or later, a difference of at least 8; the last
    // check asks for one more.
    EXPECT_LT(runs[0].second, int(eyesX) - 3);
    EXPECT_GT(runs[1].first, int(eyesX) + 3);
    EXPECT_GT(runs[1].first - runs[0].second, 8) << "the gap between the ears";
}

TEST_F(ContentTest, TheSceneShowsTheGroundAcrossTheBottomAndTwoCatsAboveIt)
{
    MeshShaders shaders;
    ASSERT_TRUE(shaders.Load(device_)) << "the mesh shaders in data/";
    MeshOnDevice plane, cat;
    ASSERT_TRUE(plane.Load(device_, "data/plane.mesh"));
    ASSERT_TRUE(cat.Load(device_, "data/cat.mesh"));
    IDirect3DTexture9* stone = LoadTexture("data/stone.dds");
    IDirect3DTexture9* fur = LoadTexture("data/fur.dds");
    ASSERT_TRUE(stone && fur);

    const D3DXVECTOR3 eye(0, 0, -10);
    // The first offset is the ground's, and the other two place the cats to the right and left.
    // The loops over the cats therefore start at 1.
    const D3DXVECTOR3 offsets[] = {{0, 0, 0}, {3, 0, 0}, {-3, 0, 0}};
    ASSERT_TRUE(BeginFrame());
    SetSceneConstants(shaders, eye, offsets[0]);
    Draw(plane, shaders, stone);
    for (int i = 1; i < 3; ++i) {
        SetSceneConstants(shaders, eye, offsets[i]);
        Draw(cat, shaders, fur);
    }
    const std::vector<D3DCOLOR> pixels = EndFrame("scene");
    stone->Release();
    fur->Release();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);

    // The ground covers the lower part, edge to edge, from a little below
    // the horizon (its far edge is 30 units away); above the cats the clear
    // colour shows.
    for (int y = kHeight / 2 + 32; y < int(kHeight); y += 16)
        EXPECT_EQ(LitRuns(pixels, y, 0, kWidth - 1),
                  (std::vector<std::pair<int, int>>{{0, kWidth - 1}}))
            << "row " << y;
    // Row 120 is halfway between the top of the picture and its middle.
    EXPECT_TRUE(LitRuns(pixels, 120, 0, kWidth - 1).empty());

    // Each cat, a little above the horizon, where its mesh says.
    for (int i = 1; i < 3; ++i) {
        // No bottom is needed here, because the row to check is measured from the cat's highest
        // point.
        float top = 1e9f, left = 1e9f, right = -1e9f;
        for (const MeshFileVertex& v : cat.fileVertices) {
            const D3DXVECTOR2 p = Project(v.position, eye, offsets[i]);
            top = std::min(top, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        // The whole row is searched, so the runs of both cats can appear in it.
        const auto runs = LitRuns(pixels, int(top) + 12, 0, kWidth - 1);
        ASSERT_FALSE(runs.empty()) << "cat " << i;
        bool inside = false;
        // One run within this cat's limits is enough, as the others may belong to the other cat. A
        // run that spreads past the limits by more than two pixels does not count.
        for (const auto& run : runs)
            inside = inside || (run.first >= left - 2 && run.second <= right + 2);
        EXPECT_TRUE(inside) << "cat " << i << " is not between x " << left << " and " << right;
    }
}
