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

// Inside a critical section for the length of a scope: the given section's, or (every
// section being the same) one of its own.
class CTorvelCriticalSectionLock {
public:
    CTorvelCriticalSectionLock() : m_section(m_own) { m_section.Enter(); }
    explicit CTorvelCriticalSectionLock(CTorvelCriticalSection& section) : m_section(section)
    {
        m_section.Enter();
    }
    ~CTorvelCriticalSectionLock() { m_section.Leave(); }
    CTorvelCriticalSectionLock(const CTorvelCriticalSectionLock&) = delete;
    CTorvelCriticalSectionLock& operator=(const CTorvelCriticalSectionLock&) = delete;

private:
    CTorvelCriticalSection m_own;
    CTorvelCriticalSection& m_section;
};
