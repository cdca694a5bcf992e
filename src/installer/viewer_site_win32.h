// The COM objects of the HTML viewer: the container site that hosts the
// browser control in place inside the viewer's window, and the sink that
// receives the browser's DocumentComplete event.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <ole2.h>

#include <functional>

#include "foundation/com_ref_win32.h"

namespace qrx {

// One reference-counted object with the five container interfaces. Its
// position rectangle stays empty; the control takes the window's client area.
class ViewerSite final : public IOleClientSite,
                         public IOleInPlaceSite,
                         public IOleInPlaceFrame,
                         public IDispatch,
                         public IDocHostUIHandler {
 public:
  // The count starts at 1 for the creator, who must call Release and not delete. The window is
  // only borrowed and is not destroyed with the site.
  explicit ViewerSite(HWND window) : window_(window) {}

  // Keeps the control's IUnknown; released with the site.
  void HoldControl(IUnknown* control);
  // Refers to a member, so the reference is valid only while the site lives.
  const RECT& PositionRect() const { return position_; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  // May destroy the object, so a caller must not touch the site after giving up its own reference.
  STDMETHODIMP_(ULONG) Release() override;

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  // Gives a null container and E_NOINTERFACE: the control cannot reach sibling objects through
  // this site.
  STDMETHODIMP GetContainer(IOleContainer** container) override;
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (shared by IOleInPlaceSite and IOleInPlaceFrame)
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // Supplies the frame, the rectangles and the accelerator data in one call. Each out pointer may
  // be null and is then skipped. The null document window means that the frame window also serves
  // as the document window.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  // The request is accepted but no rectangle is sent back to the control, so whoever resizes the
  // window has to resize the control as well.
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
  // Refusing border space tells the control that this frame has no room for its toolbars.
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return E_NOTIMPL; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  // Status text is accepted and dropped, since there is no status bar to show it in.
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }  // also IDocHostUIHandler's
  // The frame's overload; the parameter list alone separates it from the document host's
  // TranslateAccelerator further down, so both signatures must stay exact.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_OK; }

  // IDispatch (ambient properties: none)
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override;
  // Ambient properties are requested through this call. DISP_E_MEMBERNOTFOUND for every identifier
  // leaves the control with its own defaults.
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

  // IDocHostUIHandler
  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
  // S_FALSE says that the host shows no menus or toolbars of its own, which leaves the user
  // interface to the control.
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return S_FALSE;
  }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  // S_FALSE means the host did not take the keystroke, so the control goes on to handle it.
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  // S_FALSE without a path keeps the control on its default registry settings.
  STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
  // With no replacement offered, the control keeps its own drop target.
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
  STDMETHODIMP GetExternal(IDispatch** external) override;
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override;
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** filtered) override;

 private:
  ~ViewerSite() = default;

  ULONG references_ = 1;
  HWND window_;
  ComRef<IUnknown> control_;
  // Nothing writes to it after this, so PositionRect yields four zeros.
  RECT position_{};
};

// Receives the browser's events and calls `on_document_complete` for
// DISPID_DOCUMENTCOMPLETE; every other event is accepted and ignored.
class ViewerEventSink final : public IDispatch {
 public:
  // Takes the callback by value and moves it in. Whatever it captures must stay valid until Detach
  // or the sink's end, because the browser may hold the sink longer than its creator does.
  explicit ViewerEventSink(std::function<void()> onDocumentComplete)
      : on_document_complete_(std::move(onDocumentComplete)) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override;
  // Answers S_OK whatever the event and even when the callback throws, so the browser sees no
  // failure from the sink.
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // The viewer is going away: later events call nothing.
  void Detach() { on_document_complete_ = nullptr; }

 private:
  // Private for the same reason as the site's: references held elsewhere must be able to outlast
  // the creator's.
  ~ViewerEventSink() = default;

  ULONG references_ = 1;
  std::function<void()> on_document_complete_;
};

}  // namespace qrx
