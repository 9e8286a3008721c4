#pragma once
// An object that can be told about an event by number.

class ITorvelNotify {
public:
    ITorvelNotify() = default;
    virtual ~ITorvelNotify() = default;
    virtual void Notify(int code) = 0;
};
