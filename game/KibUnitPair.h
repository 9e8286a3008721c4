#pragma once
#include "game/KibUnit.h"

// Two units fighting each other.
class CKibUnitPair {
public:
    CKibUnitPair(CKibUnit* a, CKibUnit* b) : m_a(a), m_b(b) {}

    // Same two units in either order, by object id.
    bool Equals(const CKibUnitPair& other) const
    {
        const int a = m_a->m_objectId, b = m_b->m_objectId;
        const int c = other.m_a->m_objectId, d = other.m_b->m_objectId;
        return (a == c && b == d) || (a == d && b == c);
    }
    bool Holds(const CKibUnit* unit) const { return m_a == unit || m_b == unit; }

    CKibUnit* m_a;
    CKibUnit* m_b;
    int m_phase = 0;
};
