#pragma once
// The attribute readers that the element creators of several kinds share: widget creation
// for a kind, images, blend colours, scrolling, spacing, borders, list modes and buttons.
// Private to the folder.
#include "engine/runtime/Rect.h"
#include "platform/ui/loader/UIXMLLoader.h"
#include "platform/ui/widgets/Widget.h"

class CButton;
class CGridLayout;
class CImageWidget;
class CSlideArea;
class CTorvelSurface;
class CTorvelXMLDataNode;
class IUIResourceManager;

namespace UILayoutReaders {
using Node = CTorvelXMLDataNode;

IUIResourceManager* Resources(CUIXMLLoader* loader);

// The candidate when it is exactly of class T; a candidate of another class is not
// touched (the loader drops it). Otherwise a new T initialised in the parent's client rect.
template <class T>
T* Prepare(CUIXMLLoader* loader, CWidget* parent, CWidget* candidate, bool* fresh)
{
    if (candidate && CWidgetType::AreEqual(candidate->GetType(), T::StaticType())) {
        *fresh = false;
        return static_cast<T*>(candidate);
    }
    *fresh = true;
    T* widget = new T;
    CRect rect;
    if (parent)
        rect = parent->GetClientRect();
    else
        rect.Set(0, 0, 0, 0);
    // A widget starts whatever it is given.
    (void)widget->Init(loader->GetApplication(), Resources(loader), rect);
    return widget;
}

bool Is(const CTorvelString& text, const wchar_t* word);
int RefW(CUIXMLLoader* l);
int RefH(CUIXMLLoader* l);
// Hands a surface to an image widget and lets go of the loader's own reference.
void GiveImage(CUIXMLLoader* loader, CImageWidget* widget, CTorvelSurface* surface);
void SetImageFlag(CImageWidget* widget, int flag, int on);
void ReadBlendColour(CUIXMLLoader* loader, Node* element, CWidget* widget);
void ReadScroll(CUIXMLLoader* loader, Node* element, CSlideArea* area);
void ReadSpacing(CUIXMLLoader* loader, Node* element, CGridLayout* grid);
// Left, top, right, bottom in pixels; false without the child.
bool ReadBorders(CUIXMLLoader* loader, Node* element, int out[4]);
void ReadGridBorders(CUIXMLLoader* loader, Node* element, CGridLayout* grid);
void ReadLayoutMode(Node* element, CGridLayout* grid);
void ReadButton(CUIXMLLoader* loader, Node* element, CButton* button);
} // namespace UILayoutReaders
