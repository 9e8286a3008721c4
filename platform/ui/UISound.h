#pragma once
// What a timed action sequence needs of a sound: playing it again from the start. The
// platform hands out its counted sound sources behind it.
class IUISound {
public:
    virtual ~IUISound() = default;
    [[nodiscard]] virtual int Restart(int loop, int voice, int flags) = 0;
};
