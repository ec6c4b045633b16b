// Raycast cost against the triangle count of one collider (the tree keeps it near log n).
#include "platform/scene3d/Bvh.h"

#include <benchmark/benchmark.h>

#include <random>

static void BM_SchoolRaycast(benchmark::State& state) {
    const int triangles = int(state.range(0));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-50, 50), s(-0.3f, 0.3f);
    std::vector<plat::Vec3> pos;
    std::vector<uint32_t> idx;
    for (int i = 0; i < triangles; ++i) {
        plat::Vec3 c{u(rng), u(rng), u(rng)};
        for (int k = 0; k < 3; ++k)
            pos.push_back(c + plat::Vec3{s(rng), s(rng), s(rng)});
        idx.insert(idx.end(), {uint32_t(i * 3), uint32_t(i * 3 + 1), uint32_t(i * 3 + 2)});
    }
    plat::Bvh tree(pos, idx);
    std::vector<plat::Ray> rays;
    for (int i = 0; i < 256; ++i)
        rays.push_back({{u(rng), u(rng), u(rng)}, plat::Normalized({u(rng), u(rng), u(rng)})});
    size_t i = 0;
    for (auto _ : state) {
        plat::RayHit hit;
        benchmark::DoNotOptimize(tree.Raycast(rays[i++ % rays.size()], 500, hit));
    }
    state.counters["depth"] = tree.Depth();
}
BENCHMARK(BM_SchoolRaycast)->RangeMultiplier(10)->Range(1000, 1000000);
