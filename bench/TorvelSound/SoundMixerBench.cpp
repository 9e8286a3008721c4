// The mixer's cost for one period (2096 frames of 44100 Hz 16-bit stereo, about 47.5 ms) with
// 1, 16 and 64 looping voices, mono and stereo, at the output rate and resampled. The
// "ppm_of_period" counter is the mixing time over the period's own duration, in parts per
// million (10000 is 1 %).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "TorvelSound/TorvelSoundBuffer.h"
#include "TorvelSound/TorvelSoundDevice.h"
#include "TorvelSound/TorvelSoundEngine.h"
#include "bench/support/BenchRatio.h"

namespace {

class DroppingDevice : public ITorvelSoundDevice {
public:
    int Open(TorvelSoundFormat*, int bytes) override
    {
        open = true;
        period = bytes / 4;
        return 1;
    }
    bool IsOpen() const override { return open; }
    int Write(const uint8_t*, int frames) override { return frames; }
    int Pause(int) override { return 1; }
    void Close() override { open = false; }
    int GetPeriodFrames() const override { return period; }
    int GetBufferFrames() const override { return period * 6; }
    bool open = false;
    int period = 0;
};

void MixPeriod(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const int rate = static_cast<int>(state.range(2));
    DroppingDevice device;
    CTorvelSoundEngine engine;
    engine.SetDevice(&device);
    if (engine.Initialize(nullptr, 44100, 16, 2, 0, TE_SOUND_NO_THREAD, 0) != 1) {
        state.SkipWithError("no engine");
        return;
    }
    TorvelSoundFormat format;
    TorvelSoundSetFormat(rate, 16, channels, &format);
    std::vector<int16_t> samples(static_cast<size_t>(rate) * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
    std::vector<CTorvelSoundBuffer*> list;
    for (int v = 0; v < voices; ++v) {
        auto* voice = CTorvelSoundBuffer::NewVoice();
        // Setting up: a step that fails shows in the timings, which are all the bench reports.
        (void)voice->Create(&engine, &format, static_cast<int>(samples.size() * 2), 0);
        uint8_t* data = nullptr;
        int length = 0;
        // Setting up: a step that fails shows in the timings, which are all the bench reports.
        (void)voice->Lock(0, 0, &data, &length, 1);
        std::memcpy(data, samples.data(), samples.size() * 2);
        voice->Unlock();
        // The bench measures the call, not its answer.
        (void)voice->SetVolume(20 + v % 80);
        // The bench measures the call, not its answer.
        (void)voice->SetPan(v % 201 - 100);
        // The bench measures the call, not its answer.
        (void)voice->SetPosition(v * 400);
        // The bench measures the call, not its answer.
        (void)voice->Play(1);
        list.push_back(voice);
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine.Mix(0));
    const double period =
        static_cast<double>(engine.GetPeriodFrames()) / engine.GetOutputFormat()->rate;
    state.counters["ppm_of_period"] =
        benchmark::Counter(period / 1e6 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (auto* voice : list) {
        voice->Release();
        delete voice;
    }
    engine.Shutdown();
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"voices", "channels", "rate"});
    for (int voices : {1, 16, 64})
        for (int channels : {1, 2})
            for (int rate : {44100, 22050, 48000}) b->Args({voices, channels, rate});
}

} // namespace

BENCHMARK(MixPeriod)->Apply(Cases)->Unit(benchmark::kMicrosecond);

namespace {

// Parts per million of the period, shown as a percentage.
constexpr double kPercentOfPpm = 1e-4;

const bool kBudgets[] = {
    ThornetBenchBudget("mixer, 64 voices stereo 44.1 kHz, % of the period",
                       "MixPeriod/voices:64/channels:2/rate:44100", "ppm_of_period", kPercentOfPpm,
                       0.25),
    ThornetBenchBudget("mixer, 64 voices mono 44.1 kHz, % of the period",
                       "MixPeriod/voices:64/channels:1/rate:44100", "ppm_of_period", kPercentOfPpm,
                       0),
};

} // namespace
