/*
 * Builds a widget tree from layout XML and fills a theme's colours from theme XML. Load() comes
 * first: it fixes the root, the attach parent, the reference size and the creators, and sorts an
 * old tree into a table of reusable widgets. Parse() or LoadAndParse() then walks the document,
 * with ReadElement() and ReadChildren() calling each other, while ReadImport() runs a nested
 * loader that shares the registry and the reuse table. TakeRoot() must come before Finish() if the
 * caller wants a root that Load() created, because Finish() destroys it otherwise.
 */
#include "platform/ui/loader/UIXMLLoader.h"
#include "platform/ui/UIPixels.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/TorvelXMLDataNode.h"
#include "platform/ui/loader/EasingCurveFactory.h"
#include "platform/ui/loader/QuorTheme.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/actions/UIActionSequence.h"
#include "platform/ui/loader/UILayoutSchema.h"
#include "platform/ui/UILoaderServices.h"
#include "platform/ui/UIResourceManager.h"
#include "platform/ui/UISound.h"
#include "platform/ui/widgets/Widget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Shutdown() has to run while the object is still whole, so it comes before the delete. Null is
// accepted, which lets callers pass an empty member or table slot.
void DestroyWidget(CWidget* widget)
{
    if (!widget) return;
    widget->Shutdown();
    delete widget;
}

IUIResourceManager* ResourcesOf(IUIApplication* application)
{
    return application ? application->GetResourceManager() : nullptr;
}

// " " + list + " " holds " 3 ": this build's platform number is among the listed ones.
bool ListsThisPlatform(const CTorvelString& list)
{
    // The added spaces make the search match whole numbers: "1 3 7" becomes " 1 3 7 " and matches,
    // while "13 30" becomes " 13 30 " and does not. Only spaces separate numbers, so "1,3" does
    // not match either.
    CTorvelString padded(L" ");
    padded.Append(list);
    padded.AppendChar(u' ');
    return padded.Find(CTorvelString(L" 3 ")) >= 0;
}
} // namespace

// Frees what Finish() would have freed, for a loader that was never finished. Both set the
// pointers they free to null, so running one after the other frees nothing twice.
CUIXMLLoader::~CUIXMLLoader()
{
    ReleaseReuseTable();
    delete m_curves;
    m_curves = nullptr;
    DestroyWidget(m_createdRoot);
    m_createdRoot = nullptr;
}

// --- set-up and end -----------------------------------------------------------------------

void CUIXMLLoader::AddCreator(const wchar_t* name, UIElementCreator creator)
{
    m_creators.Add(CTorvelHashedString(name), creator);
}

// Prepares the loader for one layout. Without a root it creates one the size of the graphics
// context, or 0 by 0 if there is none, and remembers it in m_createdRoot as its own; a root passed
// in stays the caller's. If oldTree passes the check below it is used up: its uniquely named
// widgets move to the reuse table and the rest is deleted, so the caller must not touch it
// afterwards.
int CUIXMLLoader::Load(IUIApplication* application, UIActionRegistry* registry,
                       const UICreatorTable* extraCreators, CWidget* root, CWidget* attachParent,
                       CWidget* oldTree)
{
    m_extraCreators = extraCreators;
    m_root = root;
    m_createdRoot = nullptr;
    SetApplication(application);
    m_registry = registry;
    if (!m_root) {
        IUILoaderServices* services = UILoaderServicesOf(application);
        ITorvelGraphicsContext* context = services ? services->GetGraphicsContext() : nullptr;
        CRect rect;
        rect.Set(0, 0, context ? context->GetWidth() : 0, context ? context->GetHeight() : 0);
        CWidget* created = new CWidget;
        // A widget starts whatever it is given.
        (void)created->Init(application, nullptr, rect);
        created->SetName(CTorvelString(L"rootwidget"));
        created->SetTransparent(1);
        m_createdRoot = m_root = created;
    }
    m_attachParent = attachParent ? attachParent : m_root;
    // Fractions in the layout are multiplied by this size. SetReferenceSize() can only change it
    // after Load(), since it is set here from the root.
    m_refWidth = m_root->GetWidth();
    m_refHeight = m_root->GetHeight();
    UILayoutSchema::RegisterKinds(this);
    if (extraCreators)
        for (int i = 0; i < extraCreators->Count(); ++i)
            m_creators.Add(extraCreators->At(i).key, extraCreators->At(i).value);
    // An old tree that holds the new root cannot be taken apart.
    if (oldTree && !m_root->IsSelfOrAncestor(oldTree) &&
        !m_attachParent->IsSelfOrAncestor(oldTree)) {
        ReleaseReuseTable();
        m_reuse = new UIReuseTable;
        m_ownsReuse = 1;
        // The old root itself is never reused: it is deleted below.
        CTorvelArray<CWidget*>& top = oldTree->GetChildren();
        // Indexing takes widgets out of this very list, so the walk runs from the end and checks
        // the index again at each step.
        for (int i = top.Count() - 1; i >= 0; --i)
            if (i < top.Count() && top.At(i)) IndexOldTree(top.At(i));
        // Kept widgets wait in the table without children; the new layout gives them their
        // children again.
        for (int i = 0; i < m_reuse->Count(); ++i) {
            CWidget* kept = m_reuse->At(i).value;
            CTorvelArray<CWidget*>& children = kept->GetChildren();
            while (children.Count() > 0) {
                CWidget* child = children.At(children.Count() - 1);
                if (!child || !kept->DeleteChild(child)) children.RemoveAt(children.Count() - 1);
            }
        }
        // Gone from the tree either way.
        if (oldTree->GetParent()) (void)oldTree->GetParent()->RemoveChild(oldTree);
        DestroyWidget(oldTree);
    }
    return TE_OK;
}

// Moves uniquely named widgets of this subtree into the reuse table and deletes the other
// descendants. The widget itself is entered before its children, and siblings are visited last to
// first, so of two siblings with the same unique name the later one is kept and the earlier one
// goes with the old tree.
void CUIXMLLoader::IndexOldTree(CWidget* widget)
{
    const CTorvelHashedString* unique = widget->GetUniqueName();
    if (unique && !m_reuse->Contains(*unique)) {
        m_reuse->Add(*unique, widget);
        // Gone from the tree either way.
        if (widget->GetParent()) (void)widget->GetParent()->RemoveChild(widget);
        // The state is saved while the children are still attached; the loops below take them
        // away.
        widget->SaveState();
    }
    CTorvelArray<CWidget*>& children = widget->GetChildren();
    for (int i = children.Count() - 1; i >= 0; --i)
        if (i < children.Count() && children.At(i)) IndexOldTree(children.At(i));
    // Whatever is still here was not kept. A child that DeleteChild() refuses is dropped from the
    // list instead, so that the loop always shrinks it and ends.
    while (children.Count() > 0) {
        CWidget* child = children.At(children.Count() - 1);
        if (!child || !widget->DeleteChild(child)) children.RemoveAt(children.Count() - 1);
    }
}

// Widgets still in an owned table were claimed by no element and are destroyed with it. A nested
// loader that merely borrows the table lets go of the pointer, leaving the widgets for the outer
// loader.
void CUIXMLLoader::ReleaseReuseTable()
{
    if (m_reuse && m_ownsReuse) {
        for (int i = 0; i < m_reuse->Count(); ++i) DestroyWidget(m_reuse->At(i).value);
        delete m_reuse;
    }
    m_reuse = nullptr;
    m_ownsReuse = 0;
}

// Ends the loader's work and destroys a created root that TakeRoot() did not hand over. m_root is
// cleared only when it was that created root; the comparison therefore has to come before
// m_createdRoot is set to null.
void CUIXMLLoader::Finish()
{
    DestroyWidget(m_createdRoot);
    if (m_root == m_createdRoot) m_root = nullptr;
    m_createdRoot = nullptr;
    delete m_curves;
    m_curves = nullptr;
    ReleaseReuseTable();
    Release();
}

// Passes ownership of a created root to the caller by forgetting it in m_createdRoot. m_root stays
// set, so the same pointer is answered again until Finish(). For a root that was passed to Load(),
// ownership does not change.
CWidget* CUIXMLLoader::TakeRoot()
{
    m_createdRoot = nullptr;
    return m_root;
}

// The application's theme, used to look colours up. It is separate from m_theme, which LoadTheme()
// sets as the target that ReadColourConfig() writes to.
CQuorTheme* CUIXMLLoader::GetTheme() const
{
    return m_application ? m_application->GetTheme() : nullptr;
}

// --- reading ------------------------------------------------------------------------------

int CUIXMLLoader::Parse(CTorvelXMLDataNode* element)
{
    if (element) ParseRoot(element);
    return TE_OK;
}

bool CUIXMLLoader::IsReading(const CTorvelString& path) const
{
    for (const CUIXMLLoader* l = this; l; l = l->m_outer)
        if (!l->m_reading.IsEmpty() && l->m_reading.Compare(path) == 0) return true;
    return false;
}

// The result tells only whether the file loaded, not whether its content made sense. m_reading
// holds the path just while the document is parsed, so that nested imports can see it, and the
// former value is put back because calls may nest.
int CUIXMLLoader::LoadAndParse(const CTorvelString& path)
{
    const int result = LoadFile(path);
    if (result == TE_OK) {
        const CTorvelString previous = m_reading;
        m_reading = path;
        (void)Parse(GetFirstElement()); // what did not parse is left out of the tree
        m_reading = previous;
    }
    Release();
    return result;
}

// m_theme must be set before the file is parsed, since ReadColourConfig() does nothing without it.
int CUIXMLLoader::LoadTheme(CQuorTheme* theme)
{
    if (!theme) return TE_ERR_NOT_FOUND;
    m_theme = theme;
    CTorvelString name;
    theme->GetXmlFileName(name);
    // The file's own result, so that a missing theme file lets the caller fall back.
    return LoadAndParse(name);
}

// A root named "theme", in any case, is read for colours and nothing else. In a layout the actions
// are read before the elements, because ReadEvents() looks actions up at once and leaves an event
// unbound if its action is not found.
void CUIXMLLoader::ParseRoot(CTorvelXMLDataNode* element)
{
    if (CTorvelString(XMLNodeName(element)).CompareNoCase(CTorvelString(L"theme")) == 0) {
        ReadColourConfig(element);
        return;
    }
    if (CTorvelXMLDataNode* actions = XMLFindChild(element, "actions")) ReadActions(actions);
    ReadChildren(element, m_attachParent, m_root);
}

// Reads elements and imports in document order and passes over other nodes. New widgets are added
// to parent, while reference is the widget their position is relative to; the two differ only at
// the top level of a layout that is attached somewhere other than its root.
void CUIXMLLoader::ReadChildren(CTorvelXMLDataNode* node, CWidget* parent, CWidget* reference)
{
    for (CTorvelXMLDataNode* c = XMLFirstChild(node); c; c = XMLNextSibling(c)) {
        if (XMLNameIs(c, "element"))
            ReadElement(c, parent, reference);
        else if (XMLNameIs(c, "import"))
            ReadImport(c, parent);
    }
}

// Gets a widget for the element, places it, adds it to the parent and then reads its events and
// children. Sizes and offsets are fractions of the loader's reference size at every nesting depth,
// not of the parent's size.
void CUIXMLLoader::ReadElement(CTorvelXMLDataNode* element, CWidget* parent, CWidget* reference)
{
    if (!parent || !reference) return;
    CTorvelXMLDataNode* nameAttr = XMLFindAttribute(element, "$name");
    const CTorvelString name = XMLGetStringAttribute(element, "$name");
    const CTorvelString type = XMLGetStringAttribute(element, "$type");
    CTorvelXMLDataNode* position = XMLFindChild(element, "position");
    CTorvelXMLDataNode* size = XMLFindChild(element, "size");
    CTorvelXMLDataNode* align = XMLFindChild(element, "align");
    const float x = XMLGetFloatAttribute(position, "$x", 0.0f);
    const float y = XMLGetFloatAttribute(position, "$y", 0.0f);
    const float w = XMLGetFloatAttribute(size, "$w", 0.0f);
    const float h = XMLGetFloatAttribute(size, "$h", 0.0f);
    // The horizontal keyword is read from $v and the vertical one from $h.
    const CTorvelString alignH = XMLGetStringAttribute(align, "$v");
    const CTorvelString alignV = XMLGetStringAttribute(align, "$h");

    CTorvelXMLDataNode* uniqueAttr = XMLFindAttribute(element, "$uniquename");
    const CTorvelString unique = XMLGetStringAttribute(element, "$uniquename");
    CWidget* candidate = nullptr;
    // The candidate leaves the table here, so it can serve one element only; a second element with
    // the same unique name gets a new widget. From now on this method must either use the
    // candidate or destroy it.
    if (uniqueAttr && m_reuse) {
        const int at = m_reuse->Find(CTorvelHashedString(unique));
        if (at >= 0) {
            candidate = m_reuse->At(at).value;
            m_reuse->RemoveAt(at);
        }
    }

    CWidget* widget = nullptr;
    const int kind = type.IsEmpty() ? -1 : m_creators.Find(CTorvelHashedString(type));
    // A creator may answer the candidate, a new widget or null. It must not delete the candidate
    // itself, as that happens below whenever another result comes back. A type without a creator
    // gets a plain widget, and a candidate is reused for that only if its own type is "widget".
    if (kind >= 0) {
        widget = m_creators.At(kind).value(this, element, parent, candidate);
    } else if (candidate &&
               candidate->GetType()->GetName().Text().Compare(CTorvelString(L"widget")) == 0) {
        widget = candidate;
    } else {
        widget = new CWidget;
        // A widget starts whatever it is given.
        (void)widget->Init(m_application, ResourcesOf(m_application), reference->GetClientRect());
        widget->SetTransparent(1);
    }
    if (candidate && candidate != widget) DestroyWidget(candidate);
    // Without a widget the whole element is dropped, including its events and children.
    if (!widget) return;
    const bool reused = widget == candidate;

    // Attributes that are absent leave the widget's present name and visibility alone, so a reused
    // widget keeps them.
    if (nameAttr) widget->SetName(name);
    if (!reused && uniqueAttr) widget->SetUniqueName(unique);
    widget->SetVisible(XMLGetIntAttribute(element, "$display", widget->IsVisible() ? 1 : 0));

    // With a reference width of 1280 and $w of 0.25 the width is 320; "center" then gives left
    // (1280 - 320) / 2 = 480 and "right" gives 960.
    const int width = UIPixels(std::round(static_cast<float>(m_refWidth) * w));
    const int height = UIPixels(std::round(static_cast<float>(m_refHeight) * h));
    int left = 0, top = 0;
    bool hAligned = true, vAligned = true;
    if (alignH.Compare(CTorvelString(L"left")) == 0)
        left = 0;
    else if (alignH.Compare(CTorvelString(L"center")) == 0)
        left = (m_refWidth - width) / 2;
    else if (alignH.Compare(CTorvelString(L"right")) == 0)
        left = m_refWidth - width;
    else
        hAligned = false;
    if (alignV.Compare(CTorvelString(L"top")) == 0)
        top = 0;
    else if (alignV.Compare(CTorvelString(L"middle")) == 0)
        top = (m_refHeight - height) / 2;
    else if (alignV.Compare(CTorvelString(L"bottom")) == 0)
        top = m_refHeight - height;
    else
        vAligned = false;
    // $x counts only when no horizontal keyword matched. $y is stricter: an $h attribute switches
    // it off even if its word is not a known one, and top stays 0.
    if (!hAligned) left += UIPixels(static_cast<float>(m_refWidth) * x);
    if (!vAligned && !XMLFindAttribute(align, "$h"))
        top += UIPixels(static_cast<float>(m_refHeight) * y);
    CRect rect;
    rect.Set(left, top, left + width, top + height);
    // The widget hangs under another parent than the one it was measured against, so the
    // reference's own position is added.
    if (parent != reference) rect.Offset(reference->GetRect().left, reference->GetRect().top);
    widget->SetRect(rect);

    // Flags are read after $display, so $visible wins where both are given. A missing flag keeps
    // the current value.
    if (CTorvelXMLDataNode* flags = XMLFindChild(element, "flags")) {
        widget->SetEnabled(XMLGetIntAttribute(flags, "$enabled", widget->IsEnabled() ? 1 : 0));
        widget->SetTransparent(
            XMLGetIntAttribute(flags, "$transparent", widget->IsTransparent() ? 1 : 0));
        widget->SetVisible(XMLGetIntAttribute(flags, "$visible", widget->IsVisible() ? 1 : 0));
    }

    const CTorvelString& widgetName = widget->GetName();
    // "_template" has 9 characters and the search covers the last 10, which allows one character
    // after it. "row_template1" has 13, is searched from 3 and matches there; "row_template12" is
    // searched from 4 and does not.
    const int from = widgetName.Length() - 10 > 0 ? widgetName.Length() - 10 : 0;
    if (widgetName.Find(CTorvelString(L"_template"), from) >= 0) {
        CWidget* wrapper = new CWidget;
        // A widget starts whatever it is given.
        (void)wrapper->Init(m_application, ResourcesOf(m_application), rect);
        wrapper->SetName(widgetName);
        // The wrapper takes the element's place; the element sits at its origin.
        CRect inner;
        inner.Set(0, 0, rect.right - rect.left, rect.bottom - rect.top);
        widget->SetRect(inner);
        wrapper->AddChild(widget);
        parent->AddChild(wrapper);
    } else {
        parent->AddChild(widget);
    }

    // Events and children go to the element's own widget, also when a wrapper stands around it.
    if (CTorvelXMLDataNode* events = XMLFindChild(element, "events")) ReadEvents(events, widget);
    ReadChildren(element, widget, widget);
}

// Binds each event node to the callback its $action names. Names beginning with '$' are skipped,
// as that is how attributes are named here, and so are actions the registry cannot resolve.
void CUIXMLLoader::ReadEvents(CTorvelXMLDataNode* events, CWidget* widget)
{
    if (!m_registry) return;
    for (CTorvelXMLDataNode* c = XMLFirstChild(events); c; c = XMLNextSibling(c)) {
        const char* eventName = XMLNodeName(c);
        if (!*eventName || eventName[0] == '$' || !XMLFindAttribute(c, "$action")) continue;
        const UICallback callback = m_registry->Lookup(XMLGetStringAttribute(c, "$action"));
        if (!callback.function) continue;
        UILayoutSchema::BindEvent(eventName, widget, callback);
    }
}

// Reads an import through a nested loader, with its elements measured against parent and attached
// to it, or to the widget named by $use_parent. The conditions are tested first, so an import that
// does not apply uses up nothing of the import allowance.
void CUIXMLLoader::ReadImport(CTorvelXMLDataNode* import, CWidget* parent)
{
    if (!parent) return;
    IUILoaderServices* services = UILoaderServicesOf(m_application);
    if (XMLFindAttribute(import, "$device_os")) {
        CTorvelString wanted = XMLGetStringAttribute(import, "$device_os");
        wanted.ToLower();
        CTorvelString os = services ? services->GetDeviceOS() : CTorvelString();
        os.ToLower();
        if (wanted.Find(os) < 0) return;
    }
    if (XMLFindAttribute(import, "$platform_id") &&
        !ListsThisPlatform(XMLGetStringAttribute(import, "$platform_id")))
        return;
    if (XMLFindAttribute(import, "$platform_id_not") &&
        ListsThisPlatform(XMLGetStringAttribute(import, "$platform_id_not")))
        return;
    if (XMLFindAttribute(import, "$renderer") &&
        XMLGetStringAttribute(import, "$renderer").Find(CTorvelString(L"gles2")) < 0)
        return;
    // A file that imports itself, directly or round a cycle, would nest without end.
    if (m_depth >= kMaxImportDepth) return;
    // The allowance is counted on the outermost loader and so is shared by the whole nest. Depth
    // alone would not bound the work: files that each import several others multiply at every
    // level.
    CUIXMLLoader* outermost = this;
    while (outermost->m_outer) outermost = outermost->m_outer;
    if (outermost->m_importsLeft <= 0) return;
    --outermost->m_importsLeft;

    CWidget* attach = nullptr;
    if (XMLFindAttribute(import, "$use_parent")) {
        const CTorvelString wanted = XMLGetStringAttribute(import, "$use_parent");
        // The topmost ancestor is compared by name first, as it may lie above m_root, where the
        // search below would not reach it. If no widget has the name, the import is left out.
        CWidget* top = parent;
        while (top->GetParent()) top = top->GetParent();
        attach = top->GetName().Compare(wanted) == 0
                     ? top
                     : (m_root ? m_root->FindChild(wanted, -1) : nullptr);
        if (!attach) return;
    }
    CUIXMLLoader nested;
    nested.m_outer = this;
    nested.m_depth = m_depth + 1;
    // A nested file that does not load leaves the outer tree without its part.
    (void)nested.Load(m_application, m_registry, m_extraCreators, parent, attach, nullptr);
    // The nested loader draws on the same table, so whichever element is read first, inside or
    // outside the import, gets the old widget of that unique name.
    if (m_reuse) nested.ShareReuseTable(m_reuse);
    if (XMLGetIntAttribute(import, "$use_root_coordinates", 0) != 0 && m_root)
        nested.SetReferenceSize(m_root->GetWidth(), m_root->GetHeight());
    // Only the size of the fitted rectangle is taken over, not its position. This follows the
    // root-coordinates step because it fits into whichever reference size is then in force.
    const float aspect = XMLGetFloatAttribute(import, "$aspect", 0.0f);
    if (aspect != 0.0f) {
        CRect fit;
        fit.Set(0, 0, nested.m_refWidth, nested.m_refHeight);
        if (fit.FitAspect(aspect, 0.0f)) nested.SetReferenceSize(fit.Width(), fit.GetHeight());
    }
    if (XMLFindAttribute(import, "$path")) {
        const CTorvelString path = XMLGetStringAttribute(import, "$path");
        // Only the file is skipped when it is already being read. What stands inside the import
        // node itself is parsed in either case, after the file's content.
        if (!IsReading(path)) nested.LoadAndParse(path);
    }
    (void)nested.Parse(import);
    nested.Finish();
}

// Creates one sequence per named action and fills it with triggers, sounds and vibrations. Trigger
// actions are looked up at once, so one that the registry does not know yet is left out.
void CUIXMLLoader::ReadActions(CTorvelXMLDataNode* actions)
{
    if (!m_registry) return;
    IUIResourceManager* resources = ResourcesOf(m_application);
    for (CTorvelXMLDataNode* a = XMLFindChild(actions, "action"); a; a = XMLNextSibling(a)) {
        if (!XMLFindAttribute(a, "$name")) continue;
        const CTorvelString name = XMLGetStringAttribute(a, "$name");
        UIActionSequence* sequence = m_registry->CreateSequence(name);
        if (!sequence) continue;
        sequence->SetApplication(m_application);
        for (CTorvelXMLDataNode* t = XMLFindChild(a, "trigger"); t; t = XMLNextSibling(t)) {
            CTorvelString action = XMLGetStringAttribute(t, "$action");
            // A trigger that bears its sequence's own name would ask for the sequence itself. The
            // prefix turns "close" inside the sequence "close" into "app:close".
            if (action.Compare(name) == 0) {
                CTorvelString owner(L"app:");
                owner.Append(action);
                action = owner;
            }
            const UICallback callback = m_registry->Lookup(action);
            if (callback.function)
                (void)sequence->AddTrigger(XMLGetFloatAttribute(t, "$time", 0.0f),
                                           callback); // a negative time is left out
        }
        for (CTorvelXMLDataNode* s = XMLFindChild(a, "sound"); s; s = XMLNextSibling(s)) {
            if (!resources || !XMLFindAttribute(s, "$path")) continue;
            IUISound* sound = resources->GetSound(XMLGetStringAttribute(s, "$path"), 0, 0);
            if (!sound) continue;
            // Any answer but 1 means the sequence did not take the sound, so it goes back to the
            // manager, and is deleted here if the manager does not accept it.
            if (sequence->AddSound(XMLGetFloatAttribute(s, "$time", 0.0f), sound) != 1 &&
                !resources->ReleaseSound(&sound))
                delete sound;
        }
        for (CTorvelXMLDataNode* v = XMLFindChild(a, "vibrate"); v; v = XMLNextSibling(v))
            (void)sequence->AddVibration(XMLGetFloatAttribute(v, "$time", 0.0f),
                                         0); // a negative time is left out
    }
}

void CUIXMLLoader::ReadColourConfig(CTorvelXMLDataNode* root)
{
    if (!m_theme) return;
    for (CTorvelXMLDataNode* config = XMLFindChild(root, "config"); config;
         config = XMLNextSibling(config)) {
        if (XMLGetStringAttribute(config, "$type").CompareNoCase(CTorvelString(L"color")) != 0)
            continue;
        for (CTorvelXMLDataNode* c = XMLFindChild(config, "color"); c; c = XMLNextSibling(c)) {
            const CTorvelString id = XMLGetStringAttribute(c, "$id");
            const CTorvelString text = XMLGetStringAttribute(c, "$value");
            uint32_t value = 0;
            // Text shorter than 7 characters has no alpha digits and becomes opaque: "ff8000"
            // gives 0xffff8000, while "80ff8000" stays as it is. Text without leading hex digits
            // is stored as 0.
            if (ScanHex(text, &value) && text.Length() < 7) value |= 0xff000000u;
            if (!id.IsEmpty()) m_theme->SetColour({id, value});
        }
    }
}

// --- colours, curves and images -----------------------------------------------------------

bool CUIXMLLoader::ScanHex(const CTorvelString& text, uint32_t* value)
{
    uint32_t v = 0;
    int digits = 0;
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t c = text.Data()[i];
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        v = (v << 4) | static_cast<uint32_t>(d);
        ++digits;
    }
    if (digits == 0) return false;
    *value = v;
    return true;
}

uint32_t CUIXMLLoader::ColourWithAlphaDefault(const CTorvelString& text) const
{
    uint32_t argb = 0;
    CQuorTheme* theme = GetTheme();
    // The theme is asked before the hex scan because a colour name can begin with hex digits:
    // "accent" would scan as 0xacce and come out as 0xff00acce.
    if (theme && theme->GetColour(text, &argb)) return argb;
    argb = 0;
    if (ScanHex(text, &argb) && text.Length() < 7) argb |= 0xff000000u;
    return argb;
}

// Like ColourWithAlphaDefault(), but adds no alpha, so "ff8000" gives 0x00ff8000, and it reports
// whether the text gave a colour at all.
bool CUIXMLLoader::PlainColour(const CTorvelString& text, uint32_t* argb) const
{
    CQuorTheme* theme = GetTheme();
    if (theme && theme->GetColour(text, argb)) return true;
    return ScanHex(text, argb);
}

IEasingCurve* CUIXMLLoader::CreateCurve(const CTorvelString& name, int init, int count,
                                        const float* params)
{
    // The factory is made at the first curve and kept until Finish() or the destructor, so layouts
    // without curves never build it.
    if (!m_curves) {
        m_curves = new CEasingCurveFactory;
        (void)m_curves->RegisterAll(); // the built-in curves always register
    }
    return m_curves->Create(name, init != 0, count, params);
}

// Answers null when the child or its $curve is missing. Parameters are read from $param1 to at
// most $param8 and stop at the first gap: with $param1 and $param3 only the first is passed on.
IEasingCurve* CUIXMLLoader::ReadCurve(const CTorvelXMLDataNode* element, const char* childName,
                                      int init)
{
    CTorvelXMLDataNode* child = XMLFindChild(element, childName);
    if (!child || !XMLFindAttribute(child, "$curve")) return nullptr;
    float params[8];
    int count = 0;
    for (; count < 8; ++count) {
        char name[16];
        std::snprintf(name, sizeof name, "$param%d", count + 1);
        if (!XMLFindAttribute(child, name)) break;
        params[count] = XMLGetFloatAttribute(child, name, 0.0f);
    }
    return CreateCurve(XMLGetStringAttribute(child, "$curve"), init, count, params);
}

namespace {
// A cached surface is shown by every layout that names it, so the frames asked for here never
// change it: a sheet cut into other cells than the surface has is a copy of its own, shared by
// name with the layouts that cut it alike. Answers the caller's counted reference.
CTorvelSurface* FramedSurface(IUIResourceManager* resources, const CTorvelString& path,
                              CTorvelSurface* surface, int cellWidth, int cellHeight)
{
    CRect cell;
    surface->GetFrameRect(0, &cell);
    if (cell.right - cell.left == cellWidth && cell.bottom - cell.top == cellHeight) return surface;
    CTorvelString name;
    // The cell size is part of the name, so different cuts of one image do not collide. A 256x64
    // sheet "a.png" in 4 columns and 1 row is kept as "a.png#frames_64x64".
    name.Format(L"%s#frames_%dx%d", path, cellWidth, cellHeight);
    CTorvelSurface* copy = resources ? resources->GetSurfaceByName(name) : nullptr;
    if (!copy) {
        copy = new CTorvelSurface;
        TorvelSurfaceDesc desc = {surface->GetWidth(),
                                  surface->GetHeight(),
                                  0,
                                  surface->GetPixelFormat(),
                                  surface->GetTexture() ? TE_SURFACE_TEXTURE : 0,
                                  0};
        // If the copy cannot be created, the caller gets the original with its own frames, and its
        // reference has not been released yet.
        if (copy->Create(surface->GetApplication(), &desc) != TE_OK) {
            copy->Destroy();
            delete copy;
            return surface;
        }
        // A copy that cannot be drawn keeps the pixels it had, as before.
        (void)copy->Blit(0, 0, surface, nullptr, 0);
        // Without the alpha plane the copy is opaque, as before.
        if (surface->GetAlphaPlane()) (void)copy->SetAlphaFromSurface(surface);
        // The texture was made from the empty buffer: it takes the copied pixels now.
        if (copy->GetTexture()) (void)copy->UpdateTexture();
        copy->SetFrameSize(cellWidth, cellHeight);
        // One the manager does not take stays the widget's.
        if (resources) (void)resources->AddNamedSurface(name, copy);
    }
    // One the manager does not hold stays with the image.
    if (resources) (void)resources->ReleaseSurface(&surface);
    return copy;
}
} // namespace

// Answers null, with frameTime and frame untouched, if the child, its $path or the surface is
// missing; both pointers may be null. Frame counts below 2, including zero and negative ones,
// count as 1, so the divisions below are never by zero.
CTorvelSurface* CUIXMLLoader::LoadImage(const CTorvelXMLDataNode* element, const char* childName,
                                        float* frameTime, int* frame)
{
    CTorvelXMLDataNode* child = XMLFindChild(element, childName);
    if (!child || !XMLFindAttribute(child, "$path")) return nullptr;
    IUILoaderServices* services = UILoaderServicesOf(m_application);
    CTorvelSurface* surface =
        services ? services->GetSurface(XMLGetStringAttribute(child, "$path")) : nullptr;
    if (!surface) return nullptr;
    int columns = XMLGetIntAttribute(child, "$frames_x", 1);
    int rows = XMLGetIntAttribute(child, "$frames_y", 1);
    if (columns < 2) columns = 1;
    if (rows < 2) rows = 1;
    if (columns > 1 || rows > 1)
        surface = FramedSurface(m_application ? m_application->GetResourceManager() : nullptr,
                                XMLGetStringAttribute(child, "$path"), surface,
                                surface->GetWidth() / columns, surface->GetHeight() / rows);
    // The duration covers the whole sheet: 0.8 over 4 columns and 2 rows gives 0.1 for a frame.
    // Without a duration each frame gets 1.0.
    if (frameTime) {
        const float duration = XMLGetFloatAttribute(child, "$animation_duration", 0.0f);
        *frameTime = duration != 0.0f ? duration / static_cast<float>(columns * rows) : 1.0f;
    }
    if (frame) *frame = XMLGetIntAttribute(child, "$frame", -1);
    return surface;
}
