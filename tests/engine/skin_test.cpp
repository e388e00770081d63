// Skinned meshes: the bones section of a mesh file reads back and a broken one is refused with its
// fault; a Skin ties the mesh's bones to objects by name and bends the mesh as they move.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/mesh_file.h"
#include "engine/mesh_renderer.h"
#include "engine/skeleton.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::runFrames;
using testing_support::SimEngine;

namespace {

namespace fs = std::filesystem;

// Two vertices on a stick: the foot follows "hip", the tip half "hip", half "knee".
MeshData stick() {
    MeshData m;
    m.positions = {{0, -0.5f, 0}, {0, 0.5f, 0}, {0.1f, 0.5f, 0}};
    m.normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    m.uvs = {{0, 0}, {0, 0}, {0, 0}};
    m.colors = {kWhiteVertex, kWhiteVertex, kWhiteVertex};
    m.indices = {0, 1, 2};
    m.boneNames = {"hip", "knee"};
    m.boneIndices = {0u, 0u | (1u << 8), 1u};
    m.boneWeights = {255u, 128u | (127u << 8), 255u};
    return m;
}

// One folder per test: the tests of this file may run at the same time.
fs::path tempDir(const char* name) {
    const fs::path dir = fs::temp_directory_path() /
                         (std::string(name) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "meshes");
    return dir;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Vec3 skinned(const MeshData& m, const std::vector<Mat4>& bones, size_t v) {
    Mat4 blend(0.0f);
    for (int k = 0; k < 4; ++k) {
        const float w = static_cast<float>((m.boneWeights[v] >> (8 * k)) & 255u) / 255.0f;
        if (w > 0) blend += bones[(m.boneIndices[v] >> (8 * k)) & 255u] * w;
    }
    return Vec3(blend * Vec4(m.positions[v], 1));
}

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-4f) << what << ": " << a.x << " " << a.y << " " << a.z;
}

}  // namespace

TEST(SkinnedMeshFile, BonesAndWeightsReadBackAndPlainFilesStayPlain) {
    const fs::path dir = tempDir("fivedays_skin_roundtrip");
    const std::string path = (dir / "meshes" / "stick.mesh").string();
    ASSERT_TRUE(writeMeshFile(path, stick()));
    EXPECT_EQ(bytesOf(path).substr(0, 8), "FDMESH02");
    MeshData back;
    std::string error;
    ASSERT_TRUE(readMeshFile(path, back, error)) << error;
    EXPECT_EQ(back.boneNames, stick().boneNames);
    EXPECT_EQ(back.boneIndices, stick().boneIndices);
    EXPECT_EQ(back.boneWeights, stick().boneWeights);
    EXPECT_EQ(back.positions, stick().positions);
    // A mesh without bones is written as it always was, and reads with none.
    MeshData plain = stick();
    plain.boneNames.clear();
    ASSERT_TRUE(writeMeshFile(path, plain));
    EXPECT_EQ(bytesOf(path).substr(0, 8), "FDMESH01");
    ASSERT_TRUE(readMeshFile(path, back, error)) << error;
    EXPECT_TRUE(back.boneNames.empty() && back.boneIndices.empty());
}

TEST(SkinnedMeshFile, BrokenBoneSectionsAreRefusedWithTheirFault) {
    const fs::path dir = tempDir("fivedays_skin_broken");
    const fs::path good = dir / "good.mesh";
    ASSERT_TRUE(writeMeshFile(good.string(), stick()));
    const std::string b = bytesOf(good);
    // After the header, three vertices and three indices: the bone count, then "hip", "knee".
    const size_t bonesAt = 16 + 3 * 36 + 3 * 4;
    const size_t weightsAt = bonesAt + 4 + 4 + 5;
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::string s = b;
        size_t i = at;
        for (uint8_t v : bytes) s[i++] = static_cast<char>(v);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"no bone section", b.substr(0, bonesAt), "no bone count"},
        {"no bones", with(bonesAt, {0, 0, 0, 0}), "bad bone count 0"},
        {"more bones than the renderer holds", with(bonesAt, {33, 0, 0, 0}), "bad bone count 33"},
        {"a name running off the end", with(bonesAt + 4, {250}), "bone 0: name"},
        {"an empty name", with(bonesAt + 4, {0}), "bone 0: name"},
        {"weights cut short", b.substr(0, b.size() - 3), "bytes of bone weights"},
        {"a bone past the list", with(weightsAt, {2}), "vertex 0 follows bone 2 of 2"},
        {"weights not summing to one", with(weightsAt + 4, {100}), "vertex 0: bone weights sum to 100"},
    };
    for (const Case& c : cases) {
        const fs::path p = dir / "broken.mesh";
        std::ofstream(p, std::ios::binary) << c.bytes;
        MeshData out;
        std::string error;
        EXPECT_FALSE(readMeshFile(p.string(), out, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(out.positions.empty() && out.boneNames.empty()) << c.what;
    }
}

struct Rig {
    fs::path dir = tempDir("fivedays_skin_rig");
    SimEngine engine{config()};
    SceneObject *body = nullptr, *hip = nullptr, *knee = nullptr;
    EngineConfig config() {
        EXPECT_TRUE(writeMeshFile((dir / "meshes" / "stick.mesh").string(), stick()));
        EngineConfig c;
        c.contentRoot = dir.string();
        return c;
    }
    // The stick 2 m tall standing on the origin; its bones at its foot and middle, under a root.
    explicit Rig(const char* kneeName = "knee") {
        SceneObject& root = engine.createObject("rig");
        hip = &engine.createObject("hip", &root);
        knee = &engine.createObject(kneeName, hip);
        knee->setLocalPosition({0, 1, 0});
        body = &engine.createObject("body", &root);
        body->setLocalPosition({0, 1, 0});
        body->setLocalScale({1, 2, 1});
        body->addComponent<MeshRenderer>()->mesh = "stick";
        body->addComponent<Skin>()->rootBone = &root;
        runFrames(engine, 1);
    }
};

TEST(Skin, BindsBonesByNameAndBendsTheMeshAsTheyMove) {
    Rig rig;
    Skin* skin = rig.body->getComponent<Skin>();
    EXPECT_EQ(skin->boundBones(), 2);
    const MeshData m = stick();
    // In the pose it was bound in, the mesh is where its object puts it.
    expectNear(skinned(m, skin->boneMatrices(), 0), {0, 0, 0}, "foot at rest");
    expectNear(skinned(m, skin->boneMatrices(), 2), {0.1f, 2, 0}, "tip at rest");
    // The knee turned a quarter about z: what follows it swings round the knee, the foot stays,
    // the half-and-half vertex goes half way.
    rig.knee->setLocalEulerAngles({0, 0, 90});
    expectNear(skinned(m, skin->boneMatrices(), 0), {0, 0, 0}, "foot, knee bent");
    expectNear(skinned(m, skin->boneMatrices(), 2), {-1, 1.1f, 0}, "tip, knee bent");
    expectNear(skinned(m, skin->boneMatrices(), 1), {-127.0f / 255, 383.0f / 255, 0}, "blended, knee bent");
    // Moving the root moves all of it.
    rig.knee->setLocalEulerAngles({0, 0, 0});
    rig.body->parent()->setPosition({3, 0, 0});
    expectNear(skinned(m, skin->boneMatrices(), 2), {3.1f, 2, 0}, "tip, rig moved");
}

TEST(Skin, AMissingBoneIsLoggedAndItsPartFollowsTheBody) {
    LogCapture log;
    Rig rig("shin");
    Skin* skin = rig.body->getComponent<Skin>();
    EXPECT_EQ(skin->boundBones(), 1);
    EXPECT_TRUE(log.contains("no bone 'knee' under 'rig'")) << (log.lines.empty() ? "" : log.lines.back());
    rig.hip->setLocalEulerAngles({0, 0, 90});
    const MeshData m = stick();
    expectNear(skinned(m, skin->boneMatrices(), 0), {0, 0, 0}, "foot on the turned hip");
    expectNear(skinned(m, skin->boneMatrices(), 2), {0.1f, 2, 0}, "tip, following the body");
}

TEST(Skin, OnARigidMeshItSaysSoAndDrawsItUnbent) {
    SimEngine engine;
    LogCapture log;
    SceneObject& o = engine.createObject("crate");
    o.addComponent<MeshRenderer>()->mesh = "box";
    o.addComponent<Skin>()->rootBone = &o;
    EXPECT_TRUE(o.getComponent<Skin>()->boneMatrices().empty());
    EXPECT_TRUE(log.contains("Skin on 'crate': its MeshRenderer's mesh 'box' has no bones"));
}
