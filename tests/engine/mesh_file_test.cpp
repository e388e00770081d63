// Baked mesh files: what the model baker writes reads back the same; a broken file is refused with
// a reason and draws nothing; a renderer names a baked mesh like a primitive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/mesh_file.h"
#include "engine/mesh_renderer.h"
#include "engine/render.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::SimEngine;

namespace {

namespace fs = std::filesystem;

// The smallest mesh that fills every array. The bounds are left unset, so the ones checked after
// reading must come from writing or reading the file; the third vertex at z = 0.25 gives the box
// some depth.
MeshData triangle() {
    MeshData m;
    m.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0.25f}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.uvs = {{0, 0}, {1, 0}, {0.5f, 1}};
    m.colors = {0xff0000ffu, 0xff00ff00u, 0x80ff0000u};
    m.indices = {0, 2, 1};
    return m;
}

// Starts from an empty directory even if an earlier run left files behind. Each test passes its
// own name, because a shared one would be deleted under the other test.
fs::path tempDir(const char* name) {
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "meshes");
    return dir;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps the bytes unchanged, and the temporary stream closes the file at the end of
// the statement.
void writeBytes(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }

}  // namespace

TEST(MeshFile, WhatIsWrittenReadsBackWithItsBounds) {
    const fs::path dir = tempDir("fivedays_mesh_roundtrip");
    const std::string path = (dir / "meshes" / "tri.mesh").string();
    ASSERT_TRUE(writeMeshFile(path, triangle()));
    MeshData back;
    std::string error;
    ASSERT_TRUE(readMeshFile(path, back, error)) << error;
    const MeshData t = triangle();
    EXPECT_EQ(back.positions, t.positions);
    EXPECT_EQ(back.normals, t.normals);
    EXPECT_EQ(back.uvs, t.uvs);
    EXPECT_EQ(back.colors, t.colors);
    EXPECT_EQ(back.indices, t.indices);
    EXPECT_EQ(back.boundsMin, Vec3(-0.5f, -0.5f, 0));
    EXPECT_EQ(back.boundsMax, Vec3(0.5f, 0.5f, 0.25f));
}

TEST(MeshFile, BrokenFilesAreRefusedWithTheirFault) {
    const fs::path dir = tempDir("fivedays_mesh_broken");
    const fs::path good = dir / "good.mesh";
    ASSERT_TRUE(writeMeshFile(good.string(), triangle()));
    const std::string b = bytesOf(good);
    // The last four bytes hold the last index. Overwriting it with 7 points past the three
    // vertices, whose valid indices are 0 to 2.
    std::string badIndex = b;
    const uint32_t far = 7;
    std::memcpy(badIndex.data() + badIndex.size() - 4, &far, 4);
    // The index count lies at byte 12, after the 8-byte header text and the vertex count at byte
    // 8.
    std::string badCount = b;
    const uint32_t four = 4;  // not three per triangle
    std::memcpy(badCount.data() + 12, &four, 4);
    std::string huge = b;
    // Nearly 4.3 billion vertices. The reader must call this a bad count and not merely a file
    // that is too short.
    const uint32_t lots = 0xfffffff0u;
    std::memcpy(huge.data() + 8, &lots, 4);
    // The reason is a part of the expected message, enough to tell one kind of refusal from
    // another. Cutting 6 bytes takes the last index and half of the one before.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "no FDMESH01 header"},
        {"another format", "# OBJ file\nv 0 0 0\n", "no FDMESH01 header"},
        {"cut short", b.substr(0, b.size() - 6), "expected"},
        {"index past the vertices", badIndex, "past the 3 vertices"},
        {"indices not in threes", badCount, "bad counts"},
        {"absurd vertex count", huge, "bad counts"},
    };
    for (const Case& c : cases) {
        const fs::path p = dir / "broken.mesh";
        writeBytes(p, c.bytes);
        // The output starts with a valid triangle, so finding it empty proves that a failed read
        // clears what the caller passed in.
        MeshData out = triangle();
        std::string error;
        EXPECT_FALSE(readMeshFile(p.string(), out, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(out.positions.empty() && out.indices.empty()) << c.what;
    }
    MeshData out;
    std::string error;
    EXPECT_FALSE(readMeshFile((dir / "none.mesh").string(), out, error));
    EXPECT_EQ(error, "cannot open the file");
}

TEST(MeshFile, RenderersDrawBakedMeshesByNameAndSkipBrokenOnes) {
    const fs::path dir = tempDir("fivedays_mesh_content");
    ASSERT_TRUE(writeMeshFile((dir / "meshes" / "sofa.mesh").string(), triangle()));
    // The header text is right but nothing follows it, so a check of the first 8 bytes alone would
    // accept this file.
    writeBytes(dir / "meshes" / "broken.mesh", "FDMESH01");
    EngineConfig cfg;
    cfg.contentRoot = dir.string();
    SimEngine engine(cfg);
    LogCapture log;
    // The mesh name is set after the component is attached, so a renderer cannot settle its mesh
    // once at attach time.
    const auto add = [&](const char* name, const char* mesh) {
        MeshRenderer* r = engine.createObject(name).addComponent<MeshRenderer>();
        r->mesh = mesh;
        return r;
    };
    MeshRenderer* sofa = add("Sofa", "sofa");
    MeshRenderer* box = add("Box", "box");
    MeshRenderer* broken = add("Broken", "broken");
    // From inside meshes/ this path leads back to the sofa.mesh that exists, so the refusal has to
    // come from the name and not from a file that was not found.
    MeshRenderer* escape = add("Escape", "../meshes/sofa");
    EXPECT_TRUE(sofa->hasMesh());
    EXPECT_TRUE(box->hasMesh());
    EXPECT_FALSE(broken->hasMesh());
    EXPECT_FALSE(escape->hasMesh());  // names stay inside meshes/
    // The sofa and the box count; a renderer without a usable mesh is left out of the list.
    EXPECT_EQ(engine.module<RenderModule>()->renderers().size(), 2u);
    ASSERT_NE(findMesh(cfg.contentRoot, "sofa"), nullptr);
    EXPECT_EQ(findMesh(cfg.contentRoot, "sofa")->indices.size(), 3u);
    EXPECT_TRUE(log.contains("broken.mesh: not a mesh file"));
    // The renderer follows a change of mesh.
    sofa->mesh = "teapot";
    EXPECT_FALSE(sofa->hasMesh());
    sofa->mesh = "sofa";
    EXPECT_TRUE(sofa->hasMesh());
}
