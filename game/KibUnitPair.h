#pragma once
#include "game/KibUnit.h"

// Two units fighting each other.
class CKibUnitPair {
public:
    CKibUnitPair(CKibUnit* a, CKibUnit* b) : m_A(a), m_B(b) {}

    // Same two units in either order, by object id.
    bool Equals(const CKibUnitPair& other) const
    {
        const int a = m_A->m_ObjectId, b = m_B->m_ObjectId;
        const int c = other.m_A->m_ObjectId, d = other.m_B->m_ObjectId;
        return (a == c && b == d) || (a == d && b == c);
    }
    bool Holds(const CKibUnit* unit) const { return m_A == unit || m_B == unit; }

    CKibUnit* m_A;
    CKibUnit* m_B;
    int m_Phase = 0;
};
