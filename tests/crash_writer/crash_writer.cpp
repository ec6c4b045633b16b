// Grows a save through the save cache and syncs after every step, forever, until it is
// killed. Writes one byte to the report descriptor after each completed sync.
//
//   ghostline-crash-writer <folder> <report fd>
#include "foundation/ESCacheMgr.h"
#include "tests/crash_writer/CrashWriterState.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const int report = std::atoi(argv[2]);
    plat::Engine engine;
    plat::GameObject& obj = engine.CreateObject("ESCacheMgr");
    obj.SetActive(false);
    auto& cache = obj.AddComponent<ghostline::ESCacheMgr>();
    cache.initManually = true;
    obj.SetActive(true);
    cache.SetStorageDir(argv[1]);
    cache.Init();

    for (int32_t n = cache.Load<int32_t>(crashwriter::CountKey, 0);; ++n) {
        cache.Save(crashwriter::StepKey(n), crashwriter::StepHistory(n));
        cache.Save(crashwriter::CountKey, n + 1);
        cache.Save(crashwriter::LastKey, crashwriter::LastText(n + 1));
        if (!cache.SyncToStorage())
            return 3;
        char done = 1;
        if (::write(report, &done, 1) != 1)
            return 4;
    }
}
