#pragma once
// The element creators of the layout kinds whose widgets draw or behave in their own way:
// gradients, size-state items, frames, infinite lists, web buttons, sliders, progress bars,
// pies and bubbles (rotating images bring their own creator).
class CTorvelXMLDataNode;
class CUIXMLLoader;
class CWidget;

namespace UIWidgetKinds {
CWidget* CreateGradient(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                        CWidget* candidate);
CWidget* CreateExpandable(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                          CWidget* candidate);
CWidget* CreateFrame(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                     CWidget* candidate);
CWidget* CreateInfiniteList(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                            CWidget* candidate);
CWidget* CreateWebButton(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                         CWidget* candidate);
CWidget* CreateSlider(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                      CWidget* candidate);
CWidget* CreateProgressBar(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                           CWidget* candidate);
CWidget* CreatePie(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                   CWidget* candidate);
CWidget* CreateBubble(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                      CWidget* candidate);
} // namespace UIWidgetKinds
