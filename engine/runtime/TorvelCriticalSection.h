#pragma once
// A lock object that always takes the one mutex shared by the whole process, so every
// critical section excludes every other, whatever each one guards. Not re-entrant: a
// thread that enters twice blocks forever.
class CTorvelCriticalSection {
public:
    CTorvelCriticalSection() = default;
    virtual ~CTorvelCriticalSection() = default;

    void Enter();
    void Leave();
};
