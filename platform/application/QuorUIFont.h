#pragma once
// A bitmap font of the resource manager as the text widgets see it: one per font record,
// counting the widgets' references and handing each back to the manager.
#include "platform/ui/UIFont.h"

class CTorvelBitmapFont;

class CQuorUIFont : public IUIFont {
public:
    explicit CQuorUIFont(CTorvelBitmapFont* font) : m_font(font) {}
    int MeasureWidth(const CTorvelString& text) override;
    [[nodiscard]] int DrawText(ITorvelGraphicsContext* context, const CTorvelString& text,
                               const CRect& rect, uint32_t argb, int flags) override;
    // The manager unloads the font; the adapter never does.
    void Unload() override {}

    CTorvelBitmapFont* GetFont() const { return m_font; }
    CTorvelBitmapFont* GetBitmapFont() const override { return m_font; }
    int m_count = 0;

private:
    CTorvelBitmapFont* m_font;
};
