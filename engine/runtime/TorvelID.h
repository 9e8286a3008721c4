#pragma once
// The base of named engine objects (runnables, fonts, graphics contexts, shader programs,
// sound sources). The name defaults to the object's address in hexadecimal.
#include "engine/runtime/TorvelString.h"

class CTorvelID {
public:
    CTorvelID();
    CTorvelID(const CTorvelID& other);
    CTorvelID& operator=(const CTorvelID& other);
    virtual ~CTorvelID();

    void SetName(const CTorvelString& name) { m_name = name; }
    const CTorvelString& GetName() const { return m_name; }

protected:
    CTorvelString m_name;
};
