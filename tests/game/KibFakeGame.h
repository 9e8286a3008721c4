/*
 * Stands in for the running game in tests that need pictures or sounds. A test first adds images
 * and sounds under the ids its subject will ask for; the game owns them in maps and hands out
 * plain pointers, with null for an id that was not added. PlaySound only logs its arguments and
 * does not touch the fake sounds, which the code under test reaches through GetSound. Draw calls
 * collect in the recording context.
 */
#pragma once
// A game object for the buttons, effects and sound layers: it draws into a recording
// context, hands out small surfaces for the image ids a test gives, records every sound it
// is asked to play and keeps fake sounds whose voices a test can inspect.
#include <gtest/gtest.h>
#include "TorvelSound/TorvelSoundSource.h"
#include "engine/graphics/TorvelSurface.h"
#include "tests/game/KibTestContext.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/RecordingContext.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

// A sound whose voices only keep flags: playing, volume and what was done to them.
class CKibFakeSound : public ITorvelSoundSource {
public:
    explicit CKibFakeSound(int voices = 1) : playing(size_t(voices), 0), volume(size_t(voices), 100)
    {}

    // A voice stays marked as playing until StopAndRewind or the test itself clears the flag;
    // nothing ends by passing time. A voice out of range is refused and leaves no trace in the
    // logs.
    int Play(int loop, int voice, int) override
    {
        if (!Valid(voice)) return TE_ERR_ARGUMENT;
        playing[size_t(voice)] = 1;
        lastLoop = loop;
        plays.push_back(voice);
        return TE_OK;
    }
    // Does the same as Play but keeps its own log, so a test can tell a restart from a first
    // start.
    int Restart(int loop, int voice, int) override
    {
        if (!Valid(voice)) return TE_ERR_ARGUMENT;
        playing[size_t(voice)] = 1;
        lastLoop = loop;
        restarts.push_back(voice);
        return TE_OK;
    }
    int StopAndRewind(int voice) override
    {
        if (!Valid(voice)) return TE_ERR_NOTHING;
        playing[size_t(voice)] = 0;
        stops.push_back(voice);
        return TE_OK;
    }
    int IsPlaying(int voice) override { return Valid(voice) ? playing[size_t(voice)] : 0; }
    int SetVolume(int v, int voice) override
    {
        if (!Valid(voice)) return TE_ERR_NOTHING;
        // Held within 0 to 100: -5 is stored as 0 and 130 as 100.
        volume[size_t(voice)] = v < 0 ? 0 : (v > 100 ? 100 : v);
        return TE_OK;
    }
    int GetVolume(int voice) override { return Valid(voice) ? volume[size_t(voice)] : 0; }
    // Gives the lowest idle voice, so flags 1, 0, 1 give voice 1. When all are busy it gives voice
    // 0, and the caller then takes over a voice that is still playing.
    int GetFreeVoice() override
    {
        for (size_t i = 0; i < playing.size(); ++i)
            if (!playing[i]) return int(i);
        return 0;
    }
    int GetLastVoiceIndex() override { return int(playing.size()) - 1; }
    int GetStreamState(int) override { return 0; }

    std::vector<int> playing;
    std::vector<int> volume;
    std::vector<int> plays, restarts, stops;
    // -1 until the first Play or Restart, which tells "not started" from a loop argument of 0.
    int lastLoop = -1;

private:
    bool Valid(int voice) const { return voice >= 0 && size_t(voice) < playing.size(); }
};

class CKibFakeGame : public CKibTestContext {
public:
    CKibFakeGame(int width = 800, int height = 480) : gc(width, height)
    {
        m_width = width;
        m_height = height;
        // The camera has to agree with the recording context's size, or expected pixel positions
        // would not fit the recorded calls.
        m_camera.SetScreenSize(float(width), float(height));
    }
    // Surfaces free their pixels only through Destroy.
    struct SurfaceDeleter {
        void operator()(CTorvelSurface* s) const
        {
            s->Destroy();
            delete s;
        }
    };
    using Surface = std::unique_ptr<CTorvelSurface, SurfaceDeleter>;

    // Gives an image id a surface of this size.
    CTorvelSurface* AddImage(int id, int width = 90, int height = 10)
    {
        Surface s(new CTorvelSurface);
        TorvelSurfaceDesc desc{width, height, 0, 6, 0, 4};
        EXPECT_EQ(s->Create(&host, &desc), TE_OK);
        // Taken before the move, which leaves the unique pointer empty.
        CTorvelSurface* raw = s.get();
        // Adding an id a second time destroys its earlier surface, and pointers handed out for
        // that one become invalid.
        surfaces[id] = std::move(s);
        return raw;
    }
    CKibFakeSound* AddSound(int index, int voices = 1)
    {
        auto s = std::make_unique<CKibFakeSound>(voices);
        CKibFakeSound* raw = s.get();
        sounds[index] = std::move(s);
        return raw;
    }

    ITorvelGraphicsContext* GetGraphicsContext() override { return &gc; }
    CTorvelSurface* GetImage(int id) override
    {
        auto it = surfaces.find(id);
        return it == surfaces.end() ? nullptr : it->second.get();
    }
    void PlaySound(int index, int always) override { played.emplace_back(index, always); }
    ITorvelSoundSource* GetSound(int index) override
    {
        auto it = sounds.find(index);
        return it == sounds.end() ? nullptr : it->second.get();
    }
    int GetLocalSide() override { return localSide; }
    int GetMusicVolume() override { return musicVolume; }
    int IsMusicMuted() override { return muted; }

    // Declared before the surfaces and so destroyed after them: their Destroy runs while the host
    // they were created with still exists.
    FakeGraphicsHost host;
    CRecordingContext gc;
    std::map<int, Surface> surfaces;
    std::map<int, std::unique_ptr<CKibFakeSound>> sounds;
    // Index and always flag of each PlaySound call, in call order.
    std::vector<std::pair<int, int>> played;
    int localSide = 0;
    int musicVolume = 100;
    int muted = 0;
};
