// The viewer's container site and event sink.
#include "installer/viewer_site_win32.h"

#include <exdispid.h>

namespace qrx {
namespace {

// Answers the calls a hosted browser control makes on its container, and passes one browser event
// on to a callback. The site offers its window's client area to activate in and then declines most
// optional services, clearing the out pointers it was given. The site and the event sink are
// separate COM objects with separate lifetimes, and each deletes itself when its last reference is
// released. Their counts are plain integers, so references must be taken and dropped on one
// thread.
constexpr DWORD kHostFlags = 0x44000000;  // DOCHOSTUIFLAG_DPI_AWARE | DOCHOSTUIFLAG_ENABLE_REDIRECT_NOTIFICATION
constexpr UINT kFrameInfoSize = 32;
constexpr ULONG kHostInfoSize = 32;

}  // namespace

void ViewerSite::HoldControl(IUnknown* control) {
  if (control) control->AddRef();
  control_ = ComRef<IUnknown>(control);
}

STDMETHODIMP ViewerSite::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Each of the five bases carries its own IUnknown, so a plain cast would be ambiguous. Choosing
  // IOleClientSite every time keeps the one identity pointer that COM requires.
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (iid == IID_IOleInPlaceSite) {
    *out = static_cast<IOleInPlaceSite*>(this);
  } else if (iid == IID_IOleInPlaceFrame) {
    *out = static_cast<IOleInPlaceFrame*>(this);
  } else if (iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else if (iid == IID_IDocHostUIHandler) {
    *out = static_cast<IDocHostUIHandler*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ViewerSite::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) ViewerSite::Release() {
  // The count is copied first because the member no longer exists after the delete.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP ViewerSite::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP ViewerSite::GetWindow(HWND* window) {
  // A window already destroyed is reported as S_FALSE, and the caller's handle stays unwritten.
  if (!window || !IsWindow(window_)) return S_FALSE;
  *window = window_;
  return S_OK;
}

STDMETHODIMP ViewerSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                          LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (frame) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The site acts as its own frame, and the pointer handed out carries a reference that the
    // caller must release.
    AddRef();
  }
  if (document) *document = nullptr;
  // Zeroed first, so a failed GetClientRect yields an empty rectangle instead of stray values.
  RECT client{};
  GetClientRect(window_, &client);
  if (position) *position = client;
  if (clip) *clip = client;
  if (info) {
    info->cb = kFrameInfoSize;
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP ViewerSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) {
  if (ids) *ids = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP ViewerSite::GetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  info->cbSize = kHostInfoSize;
  info->dwFlags = kHostFlags;
  info->dwDoubleClick = 0;
  return S_OK;
}

STDMETHODIMP ViewerSite::GetExternal(IDispatch** external) {
  if (external) *external = nullptr;
  return S_FALSE;
}

STDMETHODIMP ViewerSite::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
  if (translated) *translated = nullptr;
  return S_FALSE;
}

STDMETHODIMP ViewerSite::FilterDataObject(IDataObject*, IDataObject** filtered) {
  if (filtered) *filtered = nullptr;
  return S_FALSE;
}

STDMETHODIMP ViewerEventSink::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IDispatch) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ViewerEventSink::Release() {
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP ViewerEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) {
  if (ids) *ids = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP ViewerEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  // No exception may leave a COM call.
  try {
    // The callback is empty after Detach, and calling an empty std::function would throw.
    if (id == DISPID_DOCUMENTCOMPLETE && on_document_complete_) on_document_complete_();
  } catch (...) {
  }
  return S_OK;
}

}  // namespace qrx
