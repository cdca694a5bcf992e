// The HTML viewer window: the browser control in place, the document fed from
// memory after the first DocumentComplete, and the plain-text rendering in the
// placeholder whenever the browser cannot show it.
//
// The placeholder keeps showing the plain text until a document has loaded;
// only then is the viewer window shown over it. A browser control that never
// completes a load (one without an HTML engine) thus leaves the text readable.
#include "installer/html_viewer.h"

#include <windows.h>
#include <exdisp.h>
#include <ole2.h>

#include <optional>
#include <string>

#include "foundation/text_win32_cast.h"
#include "installer/html_text.h"
#include "installer/viewer_site_win32.h"

namespace qrx {

// Lays a child window with the system's browser control over a placeholder and feeds it a text
// from memory. ShowTextInViewer stores the inputs and creates the window, whose WM_CREATE builds
// the control and starts navigating; the completion event then loads the text into the blank
// document, and only success swaps the placeholder for the window. A failure leads back to the
// plain text. The window, site, control and browser pointers are shared by all these steps and are
// torn down together before a new window is made or the viewer is freed.
class HtmlViewer {
 public:
  HtmlViewer() : event_sink(new ViewerEventSink([this] { OnDocumentComplete(); })) {}

  HINSTANCE hinstance = nullptr;
  HWND window = nullptr;
  HWND placeholder = nullptr;
  ViewerSite* site = nullptr;
  IWebBrowser2* browser = nullptr;
  IUnknown* control = nullptr;
  // Identifies the event connection to Unadvise; 0 while there is none.
  DWORD advise_cookie = 0;
  // Made once and reused for later browser controls. Its callback holds the viewer's address, so
  // it is detached before the viewer is deleted.
  ViewerEventSink* event_sink;
  std::optional<std::u16string> text;
  std::optional<std::u16string> url;
  // Set by the first completion event, so that later ones do not feed the text in again.
  bool loaded = false;
  bool activate_after_load = false;

  void CreateBrowserControl(HWND host);
  void CloseBrowserControl();
  void OnDocumentComplete();
  void LoadHtmlText();
  bool LoadHtmlStream(IStream* stream);
  void ShowPlainText();
  void Activate(LONG verb);
};

namespace {

constexpr wchar_t kClassName[] = L"QrxHtmlClassName";

LRESULT CALLBACK ViewerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // An exception must not unwind through the window system's call. Once caught, the message
    // still goes to DefWindowProcW, and the window is created without a working browser.
    try {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* viewer = static_cast<HtmlViewer*>(create->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(viewer));
      viewer->CreateBrowserControl(window);
    } catch (...) {
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterViewerClass(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;
  windowClass.lpfnWndProc = ViewerWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Window classes take a system colour as its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // a repeated registration fails harmlessly
}

// Clearing the pointer lets the teardown run repeatedly: a second pass finds null and does
// nothing.
template <class T>
void ReleaseAndClear(T*& pointer) {
  if (pointer) pointer->Release();
  pointer = nullptr;
}

// The caller owns the returned reference and must release it; null means the browser offers no
// such events.
IConnectionPoint* BrowserEvents(IWebBrowser2* browser) {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
    return nullptr;
  }
  IConnectionPoint* point = nullptr;
  container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  container->Release();
  return point;
}

}  // namespace

void HtmlViewer::Activate(LONG verb) {
  IOleObject* object = nullptr;
  if (!control || FAILED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) return;
  RECT rect = site->PositionRect();
  object->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(site), 0, window, &rect);
  object->Release();
}

void HtmlViewer::CreateBrowserControl(HWND host) {
  CloseBrowserControl();
  window = host;
  site = new ViewerSite(host);

  CLSID classId{};
  if (FAILED(CLSIDFromString(const_cast<LPOLESTR>(L"Shell.Explorer"), &classId))) return;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&control)))) {
    control = nullptr;
    return;
  }
  site->HoldControl(control);
  IOleObject* object = nullptr;
  if (SUCCEEDED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
    // The control needs its client site before the activations below, since it asks the site for
    // its window and position.
    object->SetClientSite(static_cast<IOleClientSite*>(site));
    object->Release();
  }
  IPersistStreamInit* persist = nullptr;
  if (SUCCEEDED(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
    persist->InitNew();
    persist->Release();
  }
  Activate(OLEIVERB_INPLACEACTIVATE);
  Activate(OLEIVERB_SHOW);
  Activate(OLEIVERB_UIACTIVATE);

  if (FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) {
    browser = nullptr;
    return;
  }
  if (IConnectionPoint* point = BrowserEvents(browser)) {
    // Connected before Navigate, so the completion event of the first page cannot be missed.
    point->Advise(event_sink, &advise_cookie);
    point->Release();
  }
  loaded = false;
  // The blank page supplies an empty document, into which the text is loaded once it is complete.
  BSTR address = SysAllocString(url ? AsWide(url->c_str()) : L"about:blank");
  VARIANT empty;
  VariantInit(&empty);
  browser->Navigate(address, &empty, &empty, &empty, &empty);
  SysFreeString(address);
}

void HtmlViewer::CloseBrowserControl() {
  if (browser) {
    // The connection is undone while the browser is still held, because the connection point is
    // obtained from it.
    if (IConnectionPoint* point = BrowserEvents(browser)) {
      point->Unadvise(advise_cookie);
      point->Release();
    }
    advise_cookie = 0;
  }
  ReleaseAndClear(browser);
  if (control) {
    IOleObject* object = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
      object->Close(OLECLOSE_NOSAVE);
      object->SetClientSite(nullptr);
      object->Release();
    }
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
      inPlace->UIDeactivate();
      inPlace->InPlaceDeactivate();
      inPlace->Release();
    }
  }
  ReleaseAndClear(control);
  // The control may have kept references to the site, so the site is made to let go of the control
  // before this reference is given up.
  if (site) site->HoldControl(nullptr);
  ReleaseAndClear(site);
}

void HtmlViewer::OnDocumentComplete() {
  if (!url && !loaded && text) LoadHtmlText();
  loaded = true;
  if (activate_after_load) Activate(OLEIVERB_UIACTIVATE);
}

void HtmlViewer::LoadHtmlText() {
  if (!browser) return;
  const std::string bytes = HtmlDocumentBytes(*text);
  // CreateStreamOnHGlobal needs moveable memory. The one byte beyond the document stays zero
  // through GMEM_ZEROINIT.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size() + 1);
  if (!memory) return ShowPlainText();
  if (void* target = GlobalLock(memory)) {
    CopyMemory(target, bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  IStream* stream = nullptr;
  // TRUE hands the memory to the stream, which frees it on its last release; it is freed by hand
  // only when no stream was made.
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    GlobalFree(memory);
    return ShowPlainText();
  }
  LoadHtmlStream(stream);
  stream->Release();
}

bool HtmlViewer::LoadHtmlStream(IStream* stream) {
  IDispatch* document = nullptr;
  bool ok = SUCCEEDED(browser->get_Document(&document)) && document;
  if (ok) {
    IPersistStreamInit* persist = nullptr;
    ok = SUCCEEDED(document->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
    if (ok) {
      ok = SUCCEEDED(persist->InitNew()) && SUCCEEDED(persist->Load(stream));
      persist->Release();
    }
    document->Release();
  }
  if (!ok) {
    // Shrinks the window to nothing so that it cannot cover the placeholder, which gets the plain
    // text instead.
    if (window) SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOOWNERZORDER);
    ShowPlainText();
    return false;
  }
  // The document is in: the viewer now takes the placeholder's place.
  if (placeholder) ShowWindow(placeholder, SW_HIDE);
  if (window) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  return true;
}

void HtmlViewer::ShowPlainText() {
  if (!placeholder || url || !text) return;
  SetWindowTextW(placeholder, AsWide(HtmlToPlainText(*text).c_str()));
  ShowWindow(placeholder, SW_SHOW);
}

HtmlViewer* NewHtmlViewer() { return new HtmlViewer(); }

void ReleaseViewer(HtmlViewer* viewer) {
  if (!viewer) return;
  viewer->CloseBrowserControl();
  // Detached before the release: should the browser side still hold the sink, a late event no
  // longer reaches the deleted viewer.
  viewer->event_sink->Detach();
  ReleaseAndClear(viewer->event_sink);
  delete viewer;
}

void ShowTextInViewer(HtmlViewer* viewer, void* moduleHandle, void* placeholderWindow, const std::u16string& text,
                      const char16_t* url, bool activateAfterLoad) {
  if (!viewer) return;
  HWND placeholder = static_cast<HWND>(placeholderWindow);
  viewer->placeholder = placeholder;
  viewer->activate_after_load = activateAfterLoad;
  viewer->hinstance = static_cast<HINSTANCE>(moduleHandle);
  RegisterViewerClass(viewer->hinstance);
  // The text and address must be stored before the window is created, as WM_CREATE already reads
  // the address while CreateWindowExW is running.
  viewer->text = text;
  viewer->url = url ? std::optional<std::u16string>(url) : std::nullopt;

  HWND parent = GetParent(placeholder);
  RECT rect{};
  GetWindowRect(placeholder, &rect);
  // Treats the rectangle as two points and turns them from screen into parent coordinates, which a
  // child window's position requires.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  DestroyViewerWindow(viewer);

  // Until the browser has the document (or when there is none), the
  // placeholder shows the text.
  viewer->ShowPlainText();
  // Created without WS_VISIBLE, so it stays hidden until a document is in. It is inset by one
  // pixel on each side: a placeholder from 100 to 300 gives a left edge of 101 and a width of 198.
  CreateWindowExW(0, kClassName, L"", WS_CHILD, rect.left + 1, rect.top, (rect.right - rect.left) - 2,
                  rect.bottom - rect.top, parent, nullptr, viewer->hinstance, viewer);
  // WM_CREATE stored the window in the viewer through CreateBrowserControl.
}

void DestroyViewerWindow(HtmlViewer* viewer) {
  if (!viewer || !viewer->window) return;
  // The control is closed while its host window still exists; clearing the handle afterwards makes
  // a repeated call do nothing.
  viewer->CloseBrowserControl();
  DestroyWindow(viewer->window);
  viewer->window = nullptr;
}

}  // namespace qrx
