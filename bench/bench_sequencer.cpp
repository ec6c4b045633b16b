// Cost of reading and playing an entry's sequence, against a plain scan of the same text
// (the least any reader must do), measured in the same run.
#include "platform/core/Log.h"
#include "platform/dialogue/sequencer/SequenceParser.h"
#include "platform/dialogue/sequencer/Sequencer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

const std::string kSequence =
    "PlayVideo(MC4517.mp4, true, true, true, 0)@Message(MsgSeen); Delay(2)@1.5;\n"
    "SendToManager(SetMetaSchoolLocFromPlayerOptions, \"2\"); WaitForMessage(SchoolOptSet)";

// Baseline: one pass over the text counting separators.
void BM_SequenceScanBaseline(benchmark::State& state) {
    for (auto _ : state) {
        std::string copy = kSequence;
        benchmark::DoNotOptimize(std::count(copy.begin(), copy.end(), ';'));
    }
}
BENCHMARK(BM_SequenceScanBaseline);

void BM_SequenceParse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::SequenceParser::Parse(kSequence));
}
BENCHMARK(BM_SequenceParse);

// What the runner pays per shown line: play the entry's sequence, let it wait for its message
// for a few frames, deliver it, and see the end.
void BM_SequencePlayToEnd(benchmark::State& state) {
    plat::Log::SetStderrEnabled(false);
    plat::Sequencer seq;
    for (auto _ : state) {
        plat::SequenceHandle h = seq.Play("Delay(0.05); WaitForMessage(SchoolOptSet)", "bench");
        for (int k = 0; k < 4; ++k)
            seq.Update(1.0 / 60);
        seq.SendMessage("SchoolOptSet");
        benchmark::DoNotOptimize(seq.IsPlaying(h));
    }
    plat::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_SequencePlayToEnd);

} // namespace
