#pragma once
// The growable array behind every list and table. A block holds capacity constructed
// elements; growth goes to the larger of the need and capacity plus the step, the step
// being the array's own or the count / 8 clamped to 4..1024. Indexes are not checked.
#include <utility>

template <class T>
class CTorvelArray {
public:
    CTorvelArray() = default;
    CTorvelArray(const CTorvelArray& other) { Assign(other); }
    CTorvelArray& operator=(const CTorvelArray& other)
    {
        Assign(other);
        return *this;
    }
    ~CTorvelArray() { Free(); }

    int Count() const { return m_count; }
    T& At(int index) { return m_block[index]; }
    const T& At(int index) const { return m_block[index]; }

    void SetSize(int n, int step = -1)
    {
        if (step != -1) m_step = step;
        if (n <= 0) {
            delete[] m_block;
            m_block = nullptr;
            m_count = 0;
            m_capacity = 0;
            return;
        }
        if (!m_block) {
            m_block = new T[n]();
            m_count = m_capacity = n;
            return;
        }
        if (n <= m_capacity) {
            m_count = n;
            return;
        }
        int s = m_step;
        if (s == 0) {
            s = m_count / 8;
            if (s < 4) s = 4;
            if (s > 1024) s = 1024;
        }
        const int capacity = n > m_capacity + s ? n : m_capacity + s;
        T* block = new T[capacity]();
        for (int k = 0; k < m_count; ++k) block[k] = std::move(m_block[k]);
        delete[] m_block;
        m_block = block;
        m_capacity = capacity;
        m_count = n;
    }

    // Appends with SetAt(Count(), element).
    void SetAt(int index, const T& element)
    {
        if (index >= m_count) {
            T copy(element); // the element may live in this array's block
            SetSize(index + 1);
            m_block[index] = std::move(copy);
            return;
        }
        m_block[index] = element;
    }

    void InsertAt(int index, const T& element)
    {
        if (index < 0) return;
        T copy(element);
        if (index < m_count) {
            SetSize(m_count + 1);
            for (int k = m_count - 1; k > index; --k) m_block[k] = m_block[k - 1];
        } else {
            SetSize(index + 1);
        }
        m_block[index] = std::move(copy);
    }

    // The block is not shrunk; the vacated top slots keep copies of the old last element.
    void RemoveRange(int first, int n)
    {
        if (n <= 0) return;
        const int oldCount = m_count;
        for (int k = first; k + n < oldCount; ++k) m_block[k] = m_block[k + n];
        m_count = oldCount - n;
        for (int k = m_count > first ? m_count : first; k < oldCount - 1; ++k)
            m_block[k] = m_block[oldCount - 1];
    }
    void RemoveAt(int index) { RemoveRange(index, 1); }

    void Assign(const CTorvelArray& other)
    {
        if (&other == this) return;
        SetSize(other.m_count);
        for (int k = 0; k < other.m_count; ++k) m_block[k] = other.m_block[k];
    }

    // Releases the block; the grow step stays.
    void Free()
    {
        delete[] m_block;
        m_block = nullptr;
        m_count = 0;
    }

    int Capacity() const { return m_block ? m_capacity : 0; }
    T* Data() { return m_block; }
    const T* Data() const { return m_block; }

private:
    T* m_block = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    int m_step = 0;
};
