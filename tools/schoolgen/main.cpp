// ghostline-schoolgen LAYOUT OUT.glb: writes the model a layout description describes.
#include "tools/schoolgen/Layout.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Exit status 2 means a wrong number of arguments, 1 a layout that cannot be read or built or a
// model that cannot be written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ghostline-schoolgen LAYOUT OUT.glb\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "ghostline-schoolgen: %s cannot be read\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto model = schoolgen::BuildFromLayout(text.str(), argv[1], error);
    // The short circuit keeps WriteGlb from dereferencing a model that was not built; both steps
    // report through the same error.
    if (!model || !plat::WriteGlb(*model, argv[2], error)) {
        std::fprintf(stderr, "ghostline-schoolgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu nodes, %zu meshes\n", argv[2], model->nodes.size(), model->meshes.size());
    return 0;
}
