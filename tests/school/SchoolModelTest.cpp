/*
 * Tests the model files behind the school scenes, from writing to validation. SmallModel builds a
 * model in memory; the first test sends it through WriteGlb and LoadGlb and compares what comes
 * back. The second checks the error text for unreadable input, and the third puts wrong extras on
 * a node and checks what SchoolScene::Check reports. SmallModel must itself pass Check, since the
 * third test relies on its replaced extras being the sole source of faults.
 */
#include "platform/scene3d/GltfModel.h"
#include "school/SchoolScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ghostline;

namespace {

// The files land in the system's temporary folder, so a test that writes one removes it at its
// end.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("ghostline-school-" + name)).string();
}

plat::Model SmallModel() {
    plat::Model m;
    plat::ModelMesh mesh;
    mesh.data.vertices = {{{0, 0, 0}, {0, 0, 1}, {0, 0}},
                          {{1, 0, 0}, {0, 0, 1}, {1, 0}},
                          {{0, 1, 0}, {0, 0, 1}, {0, 1}}};
    mesh.data.indices = {0, 1, 2};
    // The channels differ from one another, here and in the texture, so a swapped order shows up
    // when the model is read back.
    mesh.colour = plat::Colour{1, 0.5f, 0.25f, 1};
    mesh.texture = plat::Image::Filled(2, 2, 10, 20, 30);
    m.meshes.push_back(mesh);
    plat::ModelNode root;
    root.name = "TelePoints";
    root.extras["tag"] = "TelePoints";
    m.nodes.push_back(root);
    plat::ModelNode start;
    start.name = "StartPoint";
    // An index into the node list: the root pushed just before.
    start.parent = 0;
    start.mesh = 0;
    start.translation = {1, 2, 3};
    start.extras = {{"telept", "true"}, {"collider", "box"}};
    m.nodes.push_back(start);
    return m;
}

} // namespace

TEST(SchoolModel, WrittenModelReadsBackWithNamesExtrasAndTexture) {
    std::string path = TempPath("roundtrip.glb"), error;
    ASSERT_TRUE(plat::WriteGlb(SmallModel(), path, error)) << error;
    auto m = plat::LoadGlb(path, error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->nodes.size(), 2u);
    EXPECT_EQ(m->nodes[1].name, "StartPoint");
    EXPECT_EQ(m->nodes[1].parent, 0);
    EXPECT_EQ(m->nodes[1].extras.at("telept"), "true");
    EXPECT_EQ(m->nodes[0].extras.at("tag"), "TelePoints");
    EXPECT_FLOAT_EQ(m->nodes[1].translation.z, 3);
    ASSERT_EQ(m->meshes.size(), 1u);
    EXPECT_EQ(m->meshes[0].data.indices.size(), 3u);
    ASSERT_TRUE(m->meshes[0].texture);
    // Entry 1 of a pixel is green, the 20 of the fill 10, 20, 30.
    EXPECT_EQ(m->meshes[0].texture->Pixel(1, 1)[1], 20);
    EXPECT_FLOAT_EQ(m->meshes[0].colour.g, 0.5f);
    EXPECT_TRUE(SchoolScene::Check(*m, path).empty());
    std::filesystem::remove(path);
}

// A missing file, a file that is not glTF and a glTF cut short: each error names the file.
TEST(SchoolModel, UnreadableFilesAreNamedWithWhatIsWrong) {
    std::string error;
    std::string good = TempPath("good.glb");
    ASSERT_TRUE(plat::WriteGlb(SmallModel(), good, error));
    std::ifstream in(good, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The first half keeps the file's opening bytes, so it is recognised as glTF and reported as
    // damaged, unlike the plain text below.
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};

    EXPECT_FALSE(plat::LoadGlb(TempPath("absent.glb"), error));
    EXPECT_NE(error.find("absent.glb: the file is missing"), std::string::npos) << error;
    EXPECT_FALSE(plat::LoadGlbFromMemory(text, "notes.glb", error));
    EXPECT_NE(error.find("notes.glb: not a glTF binary"), std::string::npos) << error;
    EXPECT_FALSE(plat::LoadGlbFromMemory(cut, "cut.glb", error));
    EXPECT_NE(error.find("cut.glb: damaged"), std::string::npos) << error;
    std::filesystem::remove(good);
}

TEST(SchoolModel, CheckNamesFileNodeAndFault) {
    struct Case {
        std::map<std::string, std::string> extras;
        const char* fault;
    } cases[] = {
        {{{"tag", "window"}}, "node 'StartPoint': unknown tag 'window'"},
        {{{"telept", "true"}, {"lock", ""}, {"lockState", "k"}},
         "node 'StartPoint': lock without a key"},
        {{{"telept", "true"}, {"lock", "12"}}, "node 'StartPoint': lock without a state key"},
        {{{"lock", "12"}, {"lockState", "k"}}, "a lock must sit on a teleport point"},
        {{{"colour", "red"}}, "unknown property 'colour'"},
        {{{"tag", "ViewableItem"}, {"item", "3d"}, {"itemEuler", "1,2"}},
         "itemEuler must be three"},
    };
    for (const Case& c : cases) {
        plat::Model m = SmallModel();
        // Replaces the whole map, so the node also loses the extras it had.
        m.nodes[1].extras = c.extras;
        auto faults = SchoolScene::Check(m, "room.glb");
        ASSERT_FALSE(faults.empty()) << c.fault;
        bool named = false;
        // One wrong node may give several faults, so a match anywhere in the list will do, but it
        // has to start with the file's name.
        for (const std::string& f : faults)
            named |= f.rfind("room.glb: ", 0) == 0 && f.find(c.fault) != std::string::npos;
        EXPECT_TRUE(named) << c.fault << " not in " << faults.front();
    }
}
