#pragma once
// How a screen hears about its buttons: a press when a touch goes down on one, a hold every
// update while it stays there, a click when it comes up on it.
class CKibButton;

class CKibButtonListener {
public:
    virtual ~CKibButtonListener() = default;
    virtual void OnButtonPressed(CKibButton* button) = 0;
    virtual void OnButtonClicked(CKibButton* button) = 0;
    virtual void OnButtonHeld(CKibButton* button) = 0;
};
