#pragma once
// The element creators of the widget kinds (the classes of platform/ui/widgets): each reads
// its kind's own attributes onto the candidate of that class or onto a new widget.
// UILayoutSchema.cpp holds the table that names the kinds.
// Private to the folder.
class CTorvelXMLDataNode;
class CUIXMLLoader;
class CWidget;

namespace UIWidgetKinds {
CWidget* CreateButton(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                      CWidget* candidate);
CWidget* CreateToggleButton(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                            CWidget* candidate);
CWidget* CreatePageButton(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                          CWidget* candidate);
CWidget* CreateImage(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                     CWidget* candidate);
CWidget* CreateText(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                    CWidget* candidate);
CWidget* CreateGradient(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                        CWidget* candidate);
CWidget* CreateExpandable(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                          CWidget* candidate);
CWidget* CreateFrame(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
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
