#pragma once
// The element creators of the layout kinds (the classes of platform/ui/layouts): pages,
// scrolling areas, grids and lists, dividers, aspect and anchor layouts. UILayoutSchema.cpp
// holds the table that names the kinds.
// Private to the folder.
class CTorvelXMLDataNode;
class CUIXMLLoader;
class CWidget;

namespace UILayoutKinds {
CWidget* CreatePageLayout(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                          CWidget* candidate);
CWidget* CreateSlideArea(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                         CWidget* candidate);
CWidget* CreateGrid(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                    CWidget* candidate);
CWidget* CreateRunningList(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                           CWidget* candidate);
CWidget* CreateInfiniteList(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                            CWidget* candidate);
CWidget* CreateDivider(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                       CWidget* candidate);
CWidget* CreateRatio(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                     CWidget* candidate);
CWidget* CreateAspect(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                      CWidget* candidate);
CWidget* CreateAnchor(CUIXMLLoader* loader, CTorvelXMLDataNode* element, CWidget* parent,
                      CWidget* candidate);
} // namespace UILayoutKinds
