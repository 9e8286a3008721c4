#pragma once
// What a text widget needs of a font: measuring and drawing one text, and unloading a font
// that no resource manager holds. The bitmap font implements it.
#include <cstdint>

struct CRect;
class CTorvelString;
class CTorvelBitmapFont;
class ITorvelGraphicsContext;

class IUIFont {
public:
    virtual ~IUIFont() = default;
    virtual int MeasureWidth(const CTorvelString& text) = 0;
    [[nodiscard]] virtual int DrawText(ITorvelGraphicsContext* context, const CTorvelString& text,
                                       const CRect& rect, uint32_t argb, int flags) = 0;
    virtual void Unload() = 0;
    // The bitmap font the text is drawn with, for measuring it in lines; null for a font
    // without one.
    virtual CTorvelBitmapFont* GetBitmapFont() const { return nullptr; }
};
